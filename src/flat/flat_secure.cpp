// Flat functions of the secure channels: each forwards to the VDicomNet operation of the same
// name.
#include <vtdic/flat/secure.h>
#include <vtdic/net.h>

#include <new>

// Construction has two steps because a constructor cannot return a status: the object is allocated
// first, then Initialize reports success as 0. Null means that either step failed, and the result
// does not say which. A non-null object belongs to the caller, and every other function here needs
// it, since each one dereferences net without testing it.
VDicomNet *V_DicomCreateNetExt(const char *temporaryPath, uint32_t secureMode,
                               tagSSL_CTX_CREATE *record) {
  // The nothrow form turns a failed allocation into null, which the next test relies on; plain new
  // would throw instead.
  VDicomNet *net = new (std::nothrow) VDicomNet(temporaryPath, secureMode, 0);
  // The null test must stay on the left, as && then skips Initialize when there is no object. The
  // record goes only to this call, not to the constructor.
  if (net && net->Initialize(temporaryPath, secureMode, record) != 0) {
    // The caller receives only null and could not release the object, so a failed Initialize has
    // to be cleaned up here.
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
// The index is unsigned and the cipher signed, but both are integers, so swapped arguments compile
// and convert silently. V_DicomGetCipherFromIndexTLS reads a position back.
int V_DicomSetCipherToIndexTLS(VDicomNet *net, unsigned int index, int cipher) {
  return net->SetCipherToIndexTLS(index, cipher);
}
// Takes a cipher, as the five queries after it do, not a position. For an entry of the list, fetch
// the cipher with V_DicomGetCipherFromIndexTLS first.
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
int V_DicomSetMaxCommBlockLengthISCL(VDicomNet *net, uint32_t length) {
  return net->SetMaxCommBlockLengthISCL(length);
}
uint32_t V_DicomGetCommBlockLengthISCL(VDicomNet *net) { return net->GetCommBlockLengthISCL(); }
int V_DicomSetMaxMessageLengthISCL(VDicomNet *net, uint32_t length) {
  return net->SetMaxMessageLengthISCL(length);
}
uint32_t V_DicomGetPeerRequestedMessageLengthISCL(VDicomNet *net) {
  return net->GetPeerRequestedMessageLengthISCL();
}
int V_DicomSetMutualAuthAlgISCL(VDicomNet *net, uint32_t algorithm) {
  return net->SetMutualAuthAlgISCL(algorithm);
}
int V_DicomSetDefaultEncryptionISCL(VDicomNet *net, uint32_t algorithm) {
  return net->SetDefaultEncryptionISCL(algorithm);
}
uint32_t V_DicomGetPeerEncryptionISCL(VDicomNet *net) { return net->GetPeerEncryptionISCL(); }
int V_DicomSetDefaultSigningISCL(VDicomNet *net, uint32_t algorithm) {
  return net->SetDefaultSigningISCL(algorithm);
}
uint32_t V_DicomGetPeerMACISCL(VDicomNet *net) { return net->GetPeerMACISCL(); }
// The pointer carries no size, so length must not exceed the bytes really available behind it.
int V_DicomSetAuthDataISCL(VDicomNet *net, const uint8_t *bytes, uint32_t length) {
  return net->SetAuthDataISCL(bytes, length);
}
// The length goes by pointer, unlike in V_DicomSetAuthDataISCL, so the method can both read and
// change the caller's variable.
int V_DicomGetPeerAuthDataISCL(VDicomNet *net, uint8_t *buffer, uint32_t *length) {
  return net->GetPeerAuthDataISCL(buffer, length);
}
// The key travels as one 64-bit integer, so a caller holding it as eight bytes must choose the
// byte order when packing them.
int V_DicomSetMutualAuthKeyISCL(VDicomNet *net, int number, uint64_t key) {
  return net->SetMutualAuthKeyISCL(number, key);
}
int V_DicomSetIndexForMutualAuthISCL(VDicomNet *net, int number) {
  return net->SetIndexForMutualAuthISCL(number);
}
int V_DicomGetIndexForMutualAuthISCL(VDicomNet *net) { return net->GetIndexForMutualAuthISCL(); }
int V_DicomSetEncryptKeyISCL(VDicomNet *net, int number, uint64_t key) {
  return net->SetEncryptKeyISCL(number, key);
}
// Takes only a number; the key itself goes in through V_DicomSetEncryptKeyISCL.
int V_DicomSetIndexForEncryptISCL(VDicomNet *net, int number) {
  return net->SetIndexForEncryptISCL(number);
}
int V_DicomGetIndexForEncryptISCL(VDicomNet *net) { return net->GetIndexForEncryptISCL(); }
int V_DicomGetStatusISCL(VDicomNet *net) { return net->GetStatusISCL(); }
unsigned int V_DicomIsISCLQueueEmpty(VDicomNet *net) { return net->IsISCLQueueEmpty(); }
int V_DicomSendNonSecureISCL(VDicomNet *net, const uint8_t *bytes, uint32_t length) {
  return net->SendNonSecureISCL(bytes, length);
}
