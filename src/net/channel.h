// What carries a connection's bytes between its event sink and its socket: the socket itself
// for a plain connection, a TLS session for a secure one. The sink asks for bytes in and out
// and learns how many were taken; it never sees what the channel does with them.
#ifndef VTDIC_NET_CHANNEL_H
#define VTDIC_NET_CHANNEL_H

#include <cstddef>
#include <cstdint>

namespace vtdic::net {

class Channel {
public:
  // The count of bytes taken or given (> 0), or a result code as a negative number:
  // -VTDIC_ERR_WOULD_BLOCK while the channel waits for the socket. Receive gives 0 when the
  // peer ended the stream.
  virtual int64_t Send(int fd, const uint8_t *bytes, size_t count) = 0;
  virtual int64_t Receive(int fd, uint8_t *buffer, size_t count) = 0;
  // Received bytes the channel holds already, which no readiness of the socket announces.
  virtual bool HoldsInput() const = 0;
  // After a would-block: whether the channel waits for room to write (else for input).
  virtual bool WaitsForWritable() const = 0;
  // The channel broke for good (a TLS session after a fatal error): the connection must close.
  virtual bool Failed() const = 0;

protected:
  ~Channel() = default;
};

// The socket as it is.
Channel &PlainChannel();

} // namespace vtdic::net

#endif
