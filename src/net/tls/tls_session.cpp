// The TLS context and session of a connection: set-up from the context record, certificates,
// the handshake steps and the reads and writes the connection's sink asks for.
#include "net/tls/tls_session.h"

#include <vtdic/flat/secure.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstring>

#include "net/tls/tls_alerts.h"
#include "net/tls/tls_bio.h"
#include "platform/tcp_socket.h"

namespace vtdic::net {
namespace {

// Atomic, so one thread may switch it while others ask.
std::atomic<bool> g_available{true};

// TLS 1.2 and 1.3 suites of OpenSSL's default security level, never anonymous or without
// encryption even where a system policy would let them in.
constexpr const char *kCipherList = "ALL:!aNULL:!eNULL";
constexpr int kSessionCacheSize = 128;
// A record's depth outside 0 to 9 is passed over without an error, and the context keeps the depth
// it had.
constexpr int kMaxVerifyDepth = 9;
// The three OpenSSL verify bits together (1, 2 and 4). Unlike the depth, a mode outside 0 to 7
// makes Create fail.
constexpr int kMaxVerifyMode = 7;
// A write after the peer's close_notify fails as an aborted connection.
constexpr int kConnectionAborted = 34;

// The classic option bits that still mean something, as OpenSSL 3's options. The bug
// workarounds of bits 0 to 19 have no counterpart and are kept only in the stored word.
struct OptionBit {
  uint32_t classic;
  uint64_t current;
};
constexpr OptionBit kOptionBits[] = {
    {0x00004000u, SSL_OP_NO_TICKET},
    {0x00010000u, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION},
    {0x00020000u, SSL_OP_NO_COMPRESSION},
    {0x02000000u, SSL_OP_NO_SSLv3},
    {0x04000000u, SSL_OP_NO_TLSv1},
};

// Bits without a row are dropped. kDefaultTlsOptions, 0x030FFFFF, holds the first four rows' bits
// but not 0x04000000, so it sets everything in the table except SSL_OP_NO_TLSv1.
uint64_t CurrentOptions(uint32_t classic) {
  uint64_t current = 0;
  for (const OptionBit &bit : kOptionBits)
    if (classic & bit.classic)
      current |= bit.current;
  return current;
}

// Null until Create has stored the session in the SSL, which is why StateCallback tests it.
TlsSession *SessionOf(const SSL *ssl) { return static_cast<TlsSession *>(SSL_get_app_data(ssl)); }

// Alerts go into the session and are reported once the OpenSSL call has returned: the
// application may delete the connection inside the report.
void StateCallback(const SSL *ssl, int where, int value) {
  TlsSession *session = SessionOf(ssl);
  // OpenSSL passes the alert level in the high byte and the description in the low one: 0x0230 is
  // a fatal alert 48.
  if (session && (where & SSL_CB_ALERT))
    session->NoteAlert(value & 0xFF);
}

// The user pointer is the owner that Create registered. With a size of 1024, a length of 1024
// passes, while 1025 or -1 becomes 0.
int PasswordCallback(char *buffer, int size, int writing, void *user) {
  const int length = static_cast<VDicomNet *>(user)->OnPrivateKeyPassword(buffer, size, writing);
  return length < 0 || length > size ? 0 : length; // never more than the buffer holds
}

int PassVerdict(int verdict, X509_STORE_CTX *) { return verdict; }

} // namespace

bool TlsAvailable() { return g_available.load(); }
void SetTlsAvailable(bool available) { g_available.store(available); }

// A null record passes, as it means that none was given. The size is compared first, so the flags
// are not read from a struct of another size.
int TlsSession::CheckRecord(const tagSSL_CTX_CREATE *record) {
  if (record && (record->size != sizeof *record || record->flags > VTDIC_TLS_RECORD_FLAGS))
    return VTDIC_ERR_ARGUMENT;
  return VTDIC_OK;
}

// The out pointer is filled only for VTDIC_OK and VTDIC_ERR_TLS_CA_FILE. Once the session exists
// it owns the context, so the later early returns free both through its destructor.
int TlsSession::Create(VDicomNet *owner, uint32_t options, tagSSL_CTX_CREATE *record,
                       std::unique_ptr<TlsSession> *out) {
  SSL_CTX *context = SSL_CTX_new(TLS_method());
  if (!context)
    return VTDIC_ERR_TLS_SESSION;
  std::unique_ptr<TlsSession> session(new (std::nothrow) TlsSession(owner, context));
  if (!session) {
    // No session has taken the context over yet, so it must be freed by hand.
    SSL_CTX_free(context);
    return VTDIC_ERR_MEMORY;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_quiet_shutdown(context, 0);
  // A write may take only part of the bytes, and a write that had to wait may be repeated from
  // another address; without the second mode OpenSSL refuses such a retry.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_info_callback(context, StateCallback);
  SSL_CTX_sess_set_cache_size(context, kSessionCacheSize);
  SSL_CTX_set_default_passwd_cb(context, PasswordCallback);
  SSL_CTX_set_default_passwd_cb_userdata(context, owner);
  SSL_CTX_set_dh_auto(context, 1);
  if (SSL_CTX_set_cipher_list(context, kCipherList) != 1)
    return VTDIC_ERR_TLS_SESSION;
  // The owner sees the context after the defaults and before the record, so it can change the
  // former and the record is applied last. All of this must precede SSL_new, which copies the
  // context's settings.
  owner->OnCreateCTX(context);
  const int applied = session->ApplyRecord(options, record);
  if (applied != VTDIC_OK && applied != VTDIC_ERR_TLS_CA_FILE)
    return applied;
  session->m_ssl = SSL_new(context);
  if (!session->m_ssl)
    return VTDIC_ERR_MEMORY;
  // A server that verifies clients needs a session id context, or OpenSSL fails the handshake when
  // a client tries to resume a session.
  static constexpr unsigned char kSessionId[4] = {1, 0, 0, 0};
  SSL_set_session_id_context(session->m_ssl, kSessionId, sizeof kSessionId);
  // The callbacks find the session by this raw pointer; it stays valid because moving the
  // unique_ptr does not move the object.
  SSL_set_app_data(session->m_ssl, session.get());
  *out = std::move(session);
  return applied;
}

int TlsSession::ApplyRecord(uint32_t options, tagSSL_CTX_CREATE *record) {
  // The record's word replaces the argument and is not merged with it. One refused bit discards
  // the whole word: 0x08004000 contains 0x08000000, so the argument is used instead.
  const bool ownOptions = record && (record->flags & VTDIC_TLS_RECORD_OPTIONS) &&
                          !(record->options & kRefusedTlsOptions);
  SSL_CTX_set_options(m_context, CurrentOptions(ownOptions ? record->options : options));
  if (!record)
    return VTDIC_OK;
  if ((record->flags & VTDIC_TLS_RECORD_VERIFY_DEPTH) && record->verifyDepth >= 0 &&
      record->verifyDepth <= kMaxVerifyDepth)
    SSL_CTX_set_verify_depth(m_context, record->verifyDepth);
  if (record->flags & VTDIC_TLS_RECORD_VERIFY_MODE) {
    if (record->verifyMode < 0 || record->verifyMode > kMaxVerifyMode)
      return VTDIC_ERR_TLS_VERIFY_MODE;
    // Handing back the current callback keeps one that the owner installed in OnCreateCTX.
    SSL_CTX_set_verify(m_context, record->verifyMode, SSL_CTX_get_verify_callback(m_context));
  }
  // This step comes last because Create goes on after its failure, with options, depth and mode
  // already in place.
  if ((record->flags & VTDIC_TLS_RECORD_CA) &&
      SSL_CTX_load_verify_locations(m_context, record->caFile, record->caFolder) != 1) {
    // Old entries in the thread's error queue would mislead SSL_get_error after a later call.
    ERR_clear_error();
    record->result = VTDIC_ERR_TLS_CA_FILE;
    return VTDIC_ERR_TLS_CA_FILE;
  }
  return VTDIC_OK;
}

// After an early failure in Create m_ssl is still null, which SSL_free accepts.
TlsSession::~TlsSession() {
  SSL_free(m_ssl); // the BIO goes with it
  SSL_CTX_free(m_context);
}

int TlsSession::UseCertificate(const char *certificateFile, int fileType, const char *keyFile) {
  const char *key = keyFile ? keyFile : certificateFile;
  // A PEM file may carry the intermediate certificates after the leaf; they are sent too.
  const int loaded = fileType == SSL_FILETYPE_PEM
                         ? SSL_use_certificate_chain_file(m_ssl, certificateFile)
                         : SSL_use_certificate_file(m_ssl, certificateFile, fileType);
  // The last check catches a key that does not belong to the certificate.
  if (loaded != 1 || SSL_use_PrivateKey_file(m_ssl, key, fileType) != 1 ||
      SSL_check_private_key(m_ssl) != 1) {
    ERR_clear_error();
    return VTDIC_ERR_TLS_BAD_CERTIFICATE;
  }
  SSL_set_dh_auto(m_ssl, 1);
  return VTDIC_OK;
}

// A callback is named explicitly because OpenSSL keeps the earlier one when given null; this
// replaces any callback inherited from the context.
void TlsSession::SetVerify(int mode) { SSL_set_verify(m_ssl, mode, PassVerdict); }

// The same SSL serves one socket after another. The marks of the previous socket must go, above
// all m_failed, which would stop every handshake, read and write.
void TlsSession::Attach(int fd, bool server) {
  SSL_clear(m_ssl);
  m_fd = fd;
  m_socketError = 0;
  m_ended = m_waitWritable = m_failed = false;
  m_started = true;
  m_alerts.clear();
  BIO *bio = NewSocketBio(this);
  if (!bio) {
    m_failed = true;
    return;
  }
  // With the same BIO for both directions OpenSSL takes over a single reference, and it frees the
  // BIO of the previous socket.
  SSL_set_bio(m_ssl, bio, bio);
  if (server)
    SSL_set_accept_state(m_ssl);
  else
    SSL_set_connect_state(m_ssl);
}

TlsSession::Step TlsSession::Handshake() {
  if (m_failed)
    return Step::kFailed;
  const int done = SSL_do_handshake(m_ssl);
  if (done == 1)
    return Step::kDone;
  // The end result given here is not the would-block value, so a peer that leaves in the middle of
  // the handshake counts as a failure.
  return Failure(done, VTDIC_ERR_TLS_SESSION) == -VTDIC_ERR_WOULD_BLOCK ? Step::kWaiting
                                                                        : Step::kFailed;
}

// Clearing m_started makes a second call send nothing until the next Attach.
void TlsSession::Shutdown() {
  if (m_started && !m_failed && SSL_is_init_finished(m_ssl))
    SSL_shutdown(m_ssl); // one try: close_notify goes out if the socket takes it
  ERR_clear_error();
  m_started = false;
}

// SSL_get_error reads the thread's error queue, so it has to run before the queue is cleared.
int64_t TlsSession::Failure(int returned, int endResult) {
  const int error = SSL_get_error(m_ssl, returned);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    // A read can need the socket to be writable, and a write can need input, so the direction
    // comes from OpenSSL and not from the call made.
    m_waitWritable = error == SSL_ERROR_WANT_WRITE;
    return -VTDIC_ERR_WOULD_BLOCK;
  }
  ERR_clear_error();
  // A close_notify and a plain end of the TCP stream both give the caller's end result, and
  // m_failed stays unset.
  if (error == SSL_ERROR_ZERO_RETURN || (m_ended && !m_socketError))
    return endResult;
  m_failed = true;
  return -(m_socketError ? platform::SocketResult(m_socketError) : VTDIC_ERR_TLS_SESSION);
}

// The descriptor argument is unused, as the BIO asks the session for it. The count returned may be
// smaller than the one asked for.
int64_t TlsSession::Send(int, const uint8_t *bytes, size_t count) {
  size_t written = 0;
  if (m_failed)
    return -VTDIC_ERR_TLS_SESSION;
  const int done = SSL_write_ex(m_ssl, bytes, count, &written);
  if (done == 1)
    return static_cast<int64_t>(written);
  return Failure(done, -kConnectionAborted);
}

// Returns 0 only for the peer's end; a read that has to wait gives -VTDIC_ERR_WOULD_BLOCK.
int64_t TlsSession::Receive(int, uint8_t *buffer, size_t count) {
  size_t read = 0;
  if (m_failed)
    return -VTDIC_ERR_TLS_SESSION;
  const int done = SSL_read_ex(m_ssl, buffer, count, &read);
  if (done == 1)
    return static_cast<int64_t>(read);
  return Failure(done, 0);
}

// SSL_has_pending also counts bytes of records not yet decrypted, so a true answer does not
// promise that the next read yields data.
bool TlsSession::HoldsInput() const { return m_ssl && SSL_has_pending(m_ssl); }

// Runs inside an OpenSSL call and therefore only stores. A close_notify is left out, since it is
// an ordinary end that the reads report.
void TlsSession::NoteAlert(int description) {
  const int result = AlertResult(description);
  if (result != VTDIC_OK && result != VTDIC_ERR_TLS_CLOSE_NOTIFY)
    m_alerts.push_back(result);
}

std::vector<int> TlsSession::TakeAlerts() {
  std::vector<int> alerts;
  alerts.swap(m_alerts);
  return alerts;
}

// Only two names have a code. VTDIC callers get V_CIPHERSUITE_NONE for TLS_AES_256_GCM_SHA384 too,
// so that value does not mean an unencrypted connection.
int TlsSession::CipherSuite() const {
  const char *name = CipherName();
  if (!name)
    return V_CIPHERSUITE_NONE;
  if (std::strcmp(name, "EDH-RSA-DES-CBC-SHA") == 0)
    return V_CIPHERSUITE_EDH_RSA_DES_CBC_SHA;
  if (std::strcmp(name, "EDH-RSA-DES-CBC3-SHA") == 0)
    return V_CIPHERSUITE_EDH_RSA_DES_CBC3_SHA;
  return V_CIPHERSUITE_NONE;
}

const char *TlsSession::CipherName() const {
  const SSL_CIPHER *cipher = SSL_get_current_cipher(m_ssl);
  return cipher ? SSL_CIPHER_get_name(cipher) : nullptr;
}

// Before the handshake is finished no version is settled, so the answer is null.
const char *TlsSession::Protocol() const {
  return SSL_is_init_finished(m_ssl) ? SSL_get_version(m_ssl) : nullptr;
}

// Each call removes the entry it returns, so repeated calls walk the queue to its end.
uint32_t TlsSession::NextError() { return static_cast<uint32_t>(ERR_get_error()); }

} // namespace vtdic::net
