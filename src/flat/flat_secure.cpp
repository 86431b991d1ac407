// Flat functions of the secure channels: each forwards to the VDicomNet operation of the same
// name.
#include <vtdic/flat/secure.h>
#include <vtdic/net.h>

#include <new>

VDicomNet *V_DicomCreateNetExt(const char *temporaryPath, uint32_t secureMode,
                               tagSSL_CTX_CREATE *record) {
  VDicomNet *net = new (std::nothrow) VDicomNet(temporaryPath, secureMode, 0);
  if (net && net->Initialize(temporaryPath, secureMode, record) != 0) {
    delete net;
    return nullptr;
  }
  return net;
}
void V_DicomSetCallbackExt(VDicomNet *net, const _DICOMNETCALLBACKEXT *record) {
  net->SetCallbackExt(record);
}
uint32_t V_DicomGetErrorSecure(VDicomNet *net) { return net->GetErrorSecure(); }
unsigned int V_DicomGetIsSecureConnected(VDicomNet *net) { return net->GetIsSecureConnected(); }
int V_DicomSetClientCertificateTLS(VDicomNet *net, const char *certificateFile, int fileType,
                                   const char *keyFile) {
  return net->SetClientCertificateTLS(certificateFile, fileType, keyFile);
}
int V_DicomSetServerCertificateTLS(VDicomNet *net, const char *certificateFile, int fileType,
                                   const char *keyFile) {
  return net->SetServerCertificateTLS(certificateFile, fileType, keyFile);
}
int V_DicomGetCiphersuiteTLS(VDicomNet *net) { return net->GetCiphersuiteTLS(); }
int V_DicomGetCipherFromIndexTLS(VDicomNet *net, unsigned int index) {
  return net->GetCipherFromIndexTLS(index);
}
int V_DicomSetCipherToIndexTLS(VDicomNet *net, unsigned int index, int cipher) {
  return net->SetCipherToIndexTLS(index, cipher);
}
int V_DicomGetEncryptionAlgorithmTLS(VDicomNet *net, int cipher) {
  return net->GetEncryptionAlgorithmTLS(cipher);
}
int V_DicomGetAuthenticationAlgorithmTLS(VDicomNet *net, int cipher) {
  return net->GetAuthenticationAlgorithmTLS(cipher);
}
int V_DicomGetIntegrityAlgorithmTLS(VDicomNet *net, int cipher) {
  return net->GetIntegrityAlgorithmTLS(cipher);
}
int V_DicomGetKeyExchangeAlgorithmTLS(VDicomNet *net, int cipher) {
  return net->GetKeyExchangeAlgorithmTLS(cipher);
}
int V_DicomGetEncryptKeyLengthTLS(VDicomNet *net, int cipher) {
  return net->GetEncryptKeyLengthTLS(cipher);
}
int V_DicomGetMutualAuthKeyLengthTLS(VDicomNet *net, int cipher) {
  return net->GetMutualAuthKeyLengthTLS(cipher);
}
