// The TLS context and session of one connection object, and the channel they make of its
// socket. Every OpenSSL call of the connections lives behind this class.
//
// The session speaks TLS 1.2 or later through OpenSSL's flexible method, whatever method the
// application names; anonymous and null suites are left out of the cipher list; Diffie-Hellman
// groups follow the certificate. The socket is reached through a BIO of our own, so writes
// never raise SIGPIPE, and readiness comes from the connection's event loop.
#ifndef VTDIC_NET_TLS_TLS_SESSION_H
#define VTDIC_NET_TLS_TLS_SESSION_H

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "net/channel.h"

class VDicomNet;
struct tagSSL_CTX_CREATE;

namespace vtdic::net {

// Whether TLS can be used in this process. Tests switch it off to see the connections fall back
// to plain and the "not loaded" results.
bool TlsAvailable();
void SetTlsAvailable(bool available);

// The option word a new context gets unless the record gives one (classic layout).
constexpr uint32_t kDefaultTlsOptions = 0x030FFFFFu;
// Option bits a record may not set.
constexpr uint32_t kRefusedTlsOptions = 0xF8F00000u;

class TlsSession final : public Channel {
public:
  enum class Step { kDone, kWaiting, kFailed };

  // Checks a record before anything changes: 0, or 9 for a wrong size or flags.
  static int CheckRecord(const tagSSL_CTX_CREATE *record);
  // Makes the context (raising owner's OnCreateCTX), applies the record and makes the session.
  // 0, 2, 194 (verify mode), 195 (CA not loaded, also written into the record; the session is
  // made all the same), or 66 when OpenSSL refuses the context.
  static int Create(VDicomNet *owner, uint32_t options, tagSSL_CTX_CREATE *record,
                    std::unique_ptr<TlsSession> *session);
  ~TlsSession();
  TlsSession(const TlsSession &) = delete;
  TlsSession &operator=(const TlsSession &) = delete;

  SSL_CTX *Context() const { return m_context; }
  // Certificate (fileType 1 PEM, 2 DER) and key (null: from the certificate file): 0, or 135.
  int UseCertificate(const char *certificateFile, int fileType, const char *keyFile);
  // Verification of the peer's certificate with OpenSSL's own verdict.
  void SetVerify(int mode);

  // Takes up a new socket as client or server: the handshake starts with the next Handshake.
  void Attach(int fd, bool server);
  Step Handshake();
  // close_notify, unless the session failed or never started.
  void Shutdown();
  // The result codes of the alerts sent and received since the last call, in order.
  std::vector<int> TakeAlerts();

  int CipherSuite() const;
  const char *CipherName() const;
  const char *Protocol() const;
  // The next error of OpenSSL's queue for this thread, 0 when it is empty.
  static uint32_t NextError();

  int64_t Send(int fd, const uint8_t *bytes, size_t count) override;
  int64_t Receive(int fd, uint8_t *buffer, size_t count) override;
  bool HoldsInput() const override;
  bool WaitsForWritable() const override { return m_waitWritable; }
  bool Failed() const override { return m_failed; }

  // For the BIO and the OpenSSL callbacks.
  int Descriptor() const { return m_fd; }
  void NoteSocketError(int error) { m_socketError = error; }
  void NoteEnd() { m_ended = true; }
  void NoteAlert(int description);
  VDicomNet *Owner() const { return m_owner; }

private:
  TlsSession(VDicomNet *owner, SSL_CTX *context) : m_owner(owner), m_context(context) {}
  int ApplyRecord(uint32_t options, tagSSL_CTX_CREATE *record);
  // What a failed SSL call means for the caller: -57 to wait, 0 for the peer's end, else a
  // negative result code (the session is then failed).
  int64_t Failure(int returned, int endResult);

  VDicomNet *m_owner;
  SSL_CTX *m_context;
  SSL *m_ssl = nullptr;
  int m_fd = -1;
  int m_socketError = 0;
  bool m_ended = false;
  bool m_waitWritable = false;
  bool m_failed = false;
  bool m_started = false;
  std::vector<int> m_alerts;
};

} // namespace vtdic::net

#endif
