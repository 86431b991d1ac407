#include "net/tls/tls_bio.h"

#include <openssl/bio.h>

#include "net/tls/tls_session.h"
#include "platform/tcp_socket.h"

namespace vtdic::net {
namespace {

TlsSession *SessionOf(BIO *bio) { return static_cast<TlsSession *>(BIO_get_data(bio)); }

int Write(BIO *bio, const char *bytes, size_t count, size_t *written) {
  BIO_clear_retry_flags(bio);
  TlsSession *session = SessionOf(bio);
  const int64_t sent = platform::SendSome(session->Descriptor(), bytes, count);
  if (sent >= 0) {
    *written = static_cast<size_t>(sent);
    return 1;
  }
  if (platform::WouldBlock(static_cast<int>(-sent)))
    BIO_set_retry_write(bio);
  else
    session->NoteSocketError(static_cast<int>(-sent));
  return 0;
}

int Read(BIO *bio, char *buffer, size_t count, size_t *received) {
  BIO_clear_retry_flags(bio);
  TlsSession *session = SessionOf(bio);
  const int64_t got = platform::ReceiveSome(session->Descriptor(), buffer, count);
  if (got > 0) {
    *received = static_cast<size_t>(got);
    return 1;
  }
  if (got == 0)
    session->NoteEnd();
  else if (platform::WouldBlock(static_cast<int>(-got)))
    BIO_set_retry_read(bio);
  else
    session->NoteSocketError(static_cast<int>(-got));
  return 0;
}

// OpenSSL's control signature, whose integer types are its own.
using ControlValue = decltype(BIO_ctrl(nullptr, 0, 0, nullptr));

// Flushing succeeds at once (nothing is buffered here); nothing else is supported.
ControlValue Control(BIO *, int command, ControlValue, void *) {
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int Create(BIO *bio) {
  BIO_set_init(bio, 1);
  return 1;
}

// One method for the process, made on first use and kept: OpenSSL owns no clean-up of it.
const BIO_METHOD *Method() {
  static BIO_METHOD *method = [] {
    BIO_METHOD *made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vtdic socket");
    if (made) {
      BIO_meth_set_write_ex(made, Write);
      BIO_meth_set_read_ex(made, Read);
      BIO_meth_set_ctrl(made, Control);
      BIO_meth_set_create(made, Create);
    }
    return made;
  }();
  return method;
}

} // namespace

BIO *NewSocketBio(TlsSession *session) {
  const BIO_METHOD *method = Method();
  BIO *bio = method ? BIO_new(method) : nullptr;
  if (bio)
    BIO_set_data(bio, session);
  return bio;
}

} // namespace vtdic::net
