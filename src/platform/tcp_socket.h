// IPv4 TCP sockets: non-blocking and close-on-exec from the start, sends that never raise
// SIGPIPE, names through the resolver. Errors are positive errno values or negative resolver
// (EAI_*) codes, 0 for success; SocketResult turns either into the library's result code.
#ifndef VTDIC_PLATFORM_TCP_SOCKET_H
#define VTDIC_PLATFORM_TCP_SOCKET_H

#include <cstddef>
#include <cstdint>

namespace vtdic::platform {

// Room for a dotted IPv4 address and its terminator.
constexpr size_t kAddressTextSize = 16;

// The library's result code for a socket or resolver error: 30 to 65 by the table in
// socket_errors.cpp, 29 for anything else, 0 for 0.
int SocketResult(int error);
// The would-block error, for callers that wait for readiness instead.
bool WouldBlock(int error);

int CreateTcpSocket(int *fd);
void CloseSocket(int fd);

struct SocketOptions {
  bool noDelay = false;      // small exchanges do not wait for Nagle's algorithm
  bool reuseAddress = false; // a listener may take a port that still has closing connections
  int bufferSize = 0;        // send and receive buffers; 0 keeps the kernel's autotuning
};
int ApplySocketOptions(int fd, const SocketOptions &options);
int SetKeepAlive(int fd, bool on);

// The any-address and the loopback address, in network order.
uint32_t AnyAddress();
uint32_t LoopbackAddress();
// An IPv4 address in network order from dotted text or a host name (first IPv4 address).
int ResolveIPv4(const char *host, uint32_t *address);
// The first IPv4 address of this host's name, as dotted text.
int HostAddressText(char (&text)[kAddressTextSize]);

// Binds to the local address and port. A client socket bound to port 0 gets its port from the
// connect instead: the bind-time search for a free port is slow with thousands of sockets.
int BindIPv4(int fd, uint32_t address, uint16_t port, bool forConnect = false);
// Starts a connection; *pending is set when it completes later (the socket becomes writable).
int ConnectIPv4(int fd, uint32_t address, uint16_t port, bool *pending);
int ListenOn(int fd, int backlog);
// Accepts one waiting connection as a non-blocking, close-on-exec socket.
int AcceptConnection(int listener, int *fd);
// Two connected local stream sockets, non-blocking and close-on-exec: a byte stream that
// reaches a connection without a network (the stream harness feeds one this way).
int CreateSocketPair(int *first, int *second);

// Moves bytes without blocking, retrying interruptions: the count moved (0 from Receive means
// the peer closed), or -error.
int64_t SendSome(int fd, const void *bytes, size_t count);
int64_t ReceiveSome(int fd, void *buffer, size_t count);
// Reads and drops what is waiting, without blocking and at most a bounded amount, so that a
// close right after sends the peer an orderly end instead of a reset.
void DiscardInput(int fd);
// Bytes waiting to be read.
int PendingBytes(int fd, size_t *count);
// True when the peer has closed its side and nothing is left to read; *error receives a
// pending socket error (0 when the close was orderly). False while data or nothing waits.
bool PeerClosed(int fd, int *error);
// The error a failed asynchronous connect left on the socket.
int PendingError(int fd);

int LocalEndpoint(int fd, char (&text)[kAddressTextSize], uint16_t *port);
int PeerEndpoint(int fd, char (&text)[kAddressTextSize], uint16_t *port);

} // namespace vtdic::platform

#endif
