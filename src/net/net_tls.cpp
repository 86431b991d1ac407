// VDicomNet: the TLS operations, the cipher suite tables and the secure notifications.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <cstddef>

#include "net/iscl/iscl_session.h"
#include "net/tls/tls_session.h"
#include "platform/posix_file.h"

using vtdic::net::TlsSession;

namespace {

// The two suites the cipher table names, and what the property getters report for them.
struct SuiteProperties {
  int suite;
  // The code GetEncryptionAlgorithmTLS returns: 1 for DES, 2 for triple DES.
  int encryption;
  // In bits, without the parity bits: 56 for DES and 3 x 56 = 168 for triple DES.
  int keyLength;
};
constexpr SuiteProperties kSuites[] = {
    {V_CIPHERSUITE_EDH_RSA_DES_CBC_SHA, 1, 56},
    {V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA, 2, 168},
};
// Both suites share the authentication, integrity and key exchange values below, so their getters
// only ask whether the suite is in the table. A new suite that differs in one of them needs a
// field of its own.
constexpr int kAuthenticationRsa = 32;
constexpr int kIntegritySha = 16;
constexpr int kKeyExchangeEdh = 64;
constexpr int kMutualAuthKeyLength = 512;

// Null for a suite outside the table, which the property getters turn into 0.
const SuiteProperties *Suite(int cipher) {
  for (const SuiteProperties &suite : kSuites)
    if (suite.suite == cipher)
      return &suite;
  return nullptr;
}

// Opens the file and closes it at once, so that a wrong name is told apart from a certificate the
// session refuses.
bool Readable(const char *name) {
  const int fd = vtdic::platform::OpenFile(name, vtdic::platform::FileOpenMode{.read = true});
  if (fd < 0)
    return false;
  vtdic::platform::CloseFile(fd);
  return true;
}

} // namespace

// The context belongs to m_pTls, so the pointer is of no use once Initialize has replaced the
// session.
void *VDicomNet::GetCTX() const { return m_pTls ? m_pTls->Context() : nullptr; }

// Only stores the method. A record given to Initialize with VTDIC_TLS_RECORD_METHOD set overwrites
// it.
int32_t VDicomNet::SetSLLMethodType(int32_t method) {
  m_tlsMethod = method;
  return method;
}

// Initialize passes the stored options to the session it creates, so they have to be set before
// that call. The return value is the new setting, not the previous one as in SetDebugMode.
uint32_t VDicomNet::CTXSetOptions(uint32_t options) {
  m_tlsOptions = options;
  return options;
}

// Mode, certificate file and session are checked in that order, so a bad file name is reported
// even when no session exists. The key file is not tried here but left to the session.
int VDicomNet::SetCertificate(const char *certificateFile, int fileType, const char *keyFile) {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  if (!certificateFile || !Readable(certificateFile))
    return VTDIC_ERR_ARGUMENT;
  if (!m_pTls)
    return VTDIC_ERR_TLS_SESSION;
  return m_pTls->UseCertificate(certificateFile, fileType, keyFile);
}

// Does the same as the server form; the session is not told which side the certificate is for.
int VDicomNet::SetClientCertificateTLS(const char *certificateFile, int fileType,
                                       const char *keyFile) {
  return SetCertificate(certificateFile, fileType, keyFile);
}

int VDicomNet::SetServerCertificateTLS(const char *certificateFile, int fileType,
                                       const char *keyFile) {
  return SetCertificate(certificateFile, fileType, keyFile);
}

int VDicomNet::SetVerifyTLS(int, void *) {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  if (m_pTls)
    m_pTls->SetVerify(m_tlsVerifyMode);
  return VTDIC_OK;
}

int VDicomNet::GetTLSStatus() const { return IsTls() ? m_tlsStatus : VTDIC_ERR_SECURE_MODE; }

int VDicomNet::GetCiphersuiteTLS() const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  return m_pTls ? m_pTls->CipherSuite() : V_CIPHERSUITE_NONE;
}

// Null until the handshake is complete, and again after the link closes, since ForgetSink clears
// the status.
const char *VDicomNet::GetCipherNameTLS() const {
  return m_pTls && m_tlsStatus == VTDIC_TLS_ESTABLISHED ? m_pTls->CipherName() : nullptr;
}

const char *VDicomNet::GetProtocolTLS() const {
  return m_pTls && m_tlsStatus == VTDIC_TLS_ESTABLISHED ? m_pTls->Protocol() : nullptr;
}

// Initialize fills the table with 0 in TLS mode, so an entry not set since then reads as 0. Error
// codes share the return value with the suites.
int VDicomNet::GetCipherFromIndexTLS(unsigned int index) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  return index < VTDIC_TLS_CIPHER_TABLE_SIZE ? m_cipherTable[index] : VTDIC_ERR_ARGUMENT;
}

int VDicomNet::SetCipherToIndexTLS(unsigned int index, int cipher) {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  // The suites are checked as a numeric range, so every value between the two constants is
  // accepted, not just the two in kSuites.
  if (index >= VTDIC_TLS_CIPHER_TABLE_SIZE || cipher < V_CIPHERSUITE_UNNAMED ||
      cipher > V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA)
    return VTDIC_ERR_ARGUMENT;
  m_cipherTable[index] = cipher;
  return VTDIC_OK;
}

// Three kinds of answer share the return value: VTDIC_ERR_SECURE_MODE outside TLS, 0 for a suite
// not in the table, otherwise its code. V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA gives 2 here and 168 as
// its key length.
int VDicomNet::GetEncryptionAlgorithmTLS(int cipher) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  const SuiteProperties *suite = Suite(cipher);
  return suite ? suite->encryption : 0;
}

int VDicomNet::GetEncryptKeyLengthTLS(int cipher) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  const SuiteProperties *suite = Suite(cipher);
  return suite ? suite->keyLength : 0;
}

int VDicomNet::GetAuthenticationAlgorithmTLS(int cipher) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  return Suite(cipher) ? kAuthenticationRsa : 0;
}

int VDicomNet::GetIntegrityAlgorithmTLS(int cipher) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  return Suite(cipher) ? kIntegritySha : 0;
}

int VDicomNet::GetKeyExchangeAlgorithmTLS(int cipher) const {
  if (!IsTls())
    return VTDIC_ERR_SECURE_MODE;
  return Suite(cipher) ? kKeyExchangeEdh : 0;
}

int VDicomNet::GetMutualAuthKeyLengthTLS(int) const {
  return IsTls() ? kMutualAuthKeyLength : VTDIC_ERR_SECURE_MODE;
}

// ISCL comes first because its errors do not depend on the TLS library. When that library is
// unavailable, a plain connection reports it too; otherwise plain mode gives VTDIC_OK.
uint32_t VDicomNet::GetErrorSecure() const {
  if (Iscl())
    return static_cast<uint32_t>(Iscl()->Error());
  if (!vtdic::net::TlsAvailable())
    return VTDIC_ERR_TLS_NOT_LOADED;
  return IsTls() ? TlsSession::NextError() : uint32_t{VTDIC_OK};
}

// The record's size tells which fields the caller's structure has. A shorter record that ends
// after PrivateKeyPassword sets the callback and keeps the earlier userData; reading further would
// go beyond the caller's memory.
void VDicomNet::SetCallbackExt(const _DICOMNETCALLBACKEXT *record) {
  if (!record)
    return;
  // The fields the record's size covers, from the first on.
  if (record->size >=
      offsetof(_DICOMNETCALLBACKEXT, PrivateKeyPassword) + sizeof record->PrivateKeyPassword)
    m_callbacksExt.PrivateKeyPassword = record->PrivateKeyPassword;
  if (record->size >= sizeof *record)
    m_callbacksExt.userData = record->userData;
  // The stored copy has all the fields, so it carries its own full size instead of the caller's.
  m_callbacksExt.size = sizeof m_callbacksExt;
}

void VDicomNet::OnSecureLinkReady(int error) {
  using Callback = void (*)(VDicomNet *, int, void *);
  Raise(reinterpret_cast<Callback>(m_callbacks.OnSecureLinkReady), error);
}

void VDicomNet::OnCreateCTX(void *) {}

// Without a callback the result is 0 and the buffer is left unwritten.
int VDicomNet::OnPrivateKeyPassword(char *buffer, int size, int writing) {
  if (!m_callbacksExt.PrivateKeyPassword)
    return 0;
  return m_callbacksExt.PrivateKeyPassword(this, buffer, size, writing, m_callbacksExt.userData);
}
