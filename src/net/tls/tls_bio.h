// A BIO over a non-blocking socket of the platform layer: sends that never raise SIGPIPE, and
// the socket's errors and end kept in the session for its results.
#ifndef VTDIC_NET_TLS_TLS_BIO_H
#define VTDIC_NET_TLS_TLS_BIO_H

#include <openssl/types.h>

namespace vtdic::net {

class TlsSession;

// A new BIO for the session's socket; null when memory runs out.
BIO *NewSocketBio(TlsSession *session);

} // namespace vtdic::net

#endif
