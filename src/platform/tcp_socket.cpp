/*
 * Wraps the Linux socket calls so that failures come back as return values instead of through
 * errno. A client creates a socket, sets its options, binds if it needs a local address and
 * connects; a listener binds, listens and accepts. Addresses stay in network order throughout,
 * while ports are in host order for callers and are swapped in Endpoint and EndpointText. No state
 * is kept here: the caller holds the descriptor and closes it with CloseSocket.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtdic::platform {
namespace {

// Never 0, so a failed call cannot pass for a success, and its negation in SendSome and
// ReceiveSome is below zero.
int LastError() { return errno ? errno : EIO; }

int SetOption(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0 ? 0 : LastError();
}

sockaddr_in Endpoint(uint32_t address, uint16_t port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_addr.s_addr = address;
  endpoint.sin_port = htons(port);
  return endpoint;
}

int EndpointText(const sockaddr_in &endpoint, char (&text)[kAddressTextSize], uint16_t *port) {
  if (!inet_ntop(AF_INET, &endpoint.sin_addr, text, sizeof text))
    return LastError();
  if (port)
    *port = ntohs(endpoint.sin_port);
  return 0;
}

// The address getsockname or getpeername gives for the socket, as text and port.
int NamedEndpoint(int (*name)(int, sockaddr *, socklen_t *), int fd, char (&text)[kAddressTextSize],
                  uint16_t *port) {
  sockaddr_in endpoint{};
  socklen_t size = sizeof endpoint;
  if (name(fd, reinterpret_cast<sockaddr *>(&endpoint), &size) != 0)
    return LastError();
  return EndpointText(endpoint, text, port);
}

} // namespace

uint32_t AnyAddress() { return htonl(INADDR_ANY); }
uint32_t LoopbackAddress() { return htonl(INADDR_LOOPBACK); }

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

int CreateTcpSocket(int *fd) {
  *fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return *fd < 0 ? LastError() : 0;
}

int CreateSocketPair(int *first, int *second) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
    return LastError();
  *first = fds[0];
  *second = fds[1];
  return 0;
}

// A negative descriptor is ignored, so one that was never opened may be passed.
void CloseSocket(int fd) {
  if (fd >= 0)
    close(fd); // not retried on EINTR: the descriptor is released either way on Linux
}

// The first failure skips the remaining options and leaves the earlier ones set. Call it before
// BindIPv4, which is where SO_REUSEADDR takes effect; a receive buffer must likewise be set before
// listen or connect to count in TCP's window scaling.
int ApplySocketOptions(int fd, const SocketOptions &options) {
  int error = 0;
  if (options.noDelay)
    error = SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  if (!error && options.reuseAddress)
    error = SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  if (!error && options.bufferSize > 0)
    error = SetOption(fd, SOL_SOCKET, SO_SNDBUF, options.bufferSize);
  if (!error && options.bufferSize > 0)
    error = SetOption(fd, SOL_SOCKET, SO_RCVBUF, options.bufferSize);
  return error;
}

int SetKeepAlive(int fd, bool on) { return SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0); }

// Dotted text is tried first, so a numeric address never waits for the resolver. A host name
// blocks the caller until getaddrinfo answers, even though the sockets here do not block.
int ResolveIPv4(const char *host, uint32_t *address) {
  in_addr dotted{};
  if (inet_pton(AF_INET, host, &dotted) == 1) {
    *address = dotted.s_addr;
    return 0;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  const int status = getaddrinfo(host, nullptr, &hints, &found);
  // EAI_SYSTEM only says that the cause is in errno, so that positive value is returned in its
  // place.
  if (status != 0)
    return status == EAI_SYSTEM ? LastError() : status; // EAI_* codes are negative
  *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return 0;
}

int HostAddressText(char (&text)[kAddressTextSize]) {
  char name[HOST_NAME_MAX + 1] = {};
  // A name that is cut short may come without a terminator; the last byte is kept out of the size
  // given and stays zero.
  if (gethostname(name, sizeof name - 1) != 0)
    return LastError();
  uint32_t address = 0;
  const int error = ResolveIPv4(name, &address);
  return error ? error : EndpointText(Endpoint(address, 0), text, nullptr);
}

int BindIPv4(int fd, uint32_t address, uint16_t port, bool forConnect) {
  if (forConnect && port == 0 && SetOption(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, 1) != 0)
    return LastError();
  const sockaddr_in endpoint = Endpoint(address, port);
  return bind(fd, reinterpret_cast<const sockaddr *>(&endpoint), sizeof endpoint) == 0
             ? 0
             : LastError();
}

int ConnectIPv4(int fd, uint32_t address, uint16_t port, bool *pending) {
  const sockaddr_in endpoint = Endpoint(address, port);
  *pending = false;
  int status;
  do
    status = connect(fd, reinterpret_cast<const sockaddr *>(&endpoint), sizeof endpoint);
  while (status != 0 && errno == EINTR);
  if (status == 0)
    return 0;
  // The usual answer of a non-blocking connect: the handshake goes on in the background, and
  // PendingError tells how it ended once the socket is writable.
  if (errno == EINPROGRESS) {
    *pending = true;
    return 0;
  }
  return LastError();
}

int ListenOn(int fd, int backlog) { return listen(fd, backlog) == 0 ? 0 : LastError(); }

// On Linux an accepted socket does not inherit these flags from the listener, so they are given
// again. With no connection waiting the result is an error that WouldBlock recognises.
int AcceptConnection(int listener, int *fd) {
  do
    *fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  while (*fd < 0 && errno == EINTR);
  return *fd < 0 ? LastError() : 0;
}

// May take less than count: if 1000 of 4000 bytes fit in the send buffer it returns 1000, and the
// caller must send the rest later. A full buffer gives -EAGAIN.
int64_t SendSome(int fd, const void *bytes, size_t count) {
  ssize_t sent;
  do
    sent = send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (sent < 0 && errno == EINTR);
  return sent < 0 ? -LastError() : sent;
}

// count must be at least 1 for a result of 0 to mean that the peer closed.
int64_t ReceiveSome(int fd, void *buffer, size_t count) {
  ssize_t received;
  do
    received = recv(fd, buffer, count, MSG_DONTWAIT);
  while (received < 0 && errno == EINTR);
  return received < 0 ? -LastError() : received;
}

void DiscardInput(int fd) {
  constexpr int kMaxRounds = 16; // a peer that keeps sending is reset after all
  char scratch[4096];
  // The condition does the work: up to 16 reads of 4096 bytes, 64 KiB in all, ending early at the
  // first error or end of stream.
  for (int round = 0; round < kMaxRounds && ReceiveSome(fd, scratch, sizeof scratch) > 0; ++round) {
  }
}

int PendingBytes(int fd, size_t *count) {
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0)
    return LastError();
  *count = waiting > 0 ? static_cast<size_t>(waiting) : 0;
  return 0;
}

bool PeerClosed(int fd, int *error) {
  char byte;
  // MSG_PEEK leaves the byte in the queue for the next ReceiveSome.
  const ssize_t peeked = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  *error = 0;
  if (peeked == 0)
    return true;
  // A waiting byte, an empty queue and an interruption all leave the connection standing; any
  // other error counts as closed and is handed out through error.
  if (peeked > 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    return false;
  *error = LastError();
  return true;
}

// Reading SO_ERROR also clears it, so a second call would give 0: keep the first answer.
int PendingError(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
    return LastError();
  return error;
}

int LocalEndpoint(int fd, char (&text)[kAddressTextSize], uint16_t *port) {
  return NamedEndpoint(getsockname, fd, text, port);
}

int PeerEndpoint(int fd, char (&text)[kAddressTextSize], uint16_t *port) {
  return NamedEndpoint(getpeername, fd, text, port);
}

} // namespace vtdic::platform
