// VDicomNet: opening client and server sockets, accepting, closing.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include "net/iscl/iscl_connection.h"
#include "net/net_started.h"
#include "net/sink.h"
#include "platform/tcp_socket.h"

using vtdic::net::Sink;
namespace platform = vtdic::platform;

namespace {

// Every connection sends small PDUs that must not wait for Nagle's algorithm. Buffer sizes stay
// with the kernel: fixed ones switch off its autotuning (see bench/net).
constexpr platform::SocketOptions kConnectionOptions{.noDelay = true};
constexpr platform::SocketOptions kListenerOptions{.reuseAddress = true};

// An empty or null name gives the fallback address, anything else is resolved.
int ResolveOr(const char *name, uint32_t fallback, uint32_t *address) {
  if (!name || !*name) {
    *address = fallback;
    return 0;
  }
  return platform::ResolveIPv4(name, address);
}

// A socket bound to the local address, with the options of a client (keep-alive off, the
// port chosen at connect) or of a listener; -1 and the result code on failure.
int OpenBound(const char *localAddress, uint16_t localPort, bool client, int *fd) {
  uint32_t local = 0;
  int error = ResolveOr(localAddress, platform::AnyAddress(), &local);
  if (error)
    return platform::SocketResult(error);
  error = platform::CreateTcpSocket(fd);
  if (error)
    return platform::SocketResult(error);
  int result = VTDIC_OK;
  if (client && platform::SetKeepAlive(*fd, false))
    result = VTDIC_ERR_KEEP_ALIVE;
  else if ((error = platform::ApplySocketOptions(*fd, client ? kConnectionOptions
                                                             : kListenerOptions)) != 0)
    result = platform::SocketResult(error);
  else if ((local != platform::AnyAddress() || localPort) &&
           (error = platform::BindIPv4(*fd, local, localPort, client)) != 0)
    result = platform::SocketResult(error);
  if (result != VTDIC_OK) {
    platform::CloseSocket(*fd);
    *fd = -1;
  }
  return result;
}

} // namespace

int VDicomNet::Connect(const char *localAddress, uint16_t localPort, const char *peerAddress,
                       uint16_t peerPort) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (m_pSink)
    return VTDIC_ERR_ALREADY_OPEN;
  if (IsTls() && !m_pTls)
    return VTDIC_ERR_TLS_SESSION;
  m_connected = false;
  uint32_t peer = 0;
  int error = ResolveOr(peerAddress, platform::LoopbackAddress(), &peer);
  if (error)
    return platform::SocketResult(error);
  int fd = -1;
  const int result = OpenBound(localAddress, localPort, true, &fd);
  if (result != VTDIC_OK)
    return result;
  Sink *sink = Sink::Create(this, fd, nullptr, Sink::State::kConnecting);
  if (!sink) {
    platform::CloseSocket(fd);
    return VTDIC_ERR_MEMORY;
  }
  bool pending = false;
  error = platform::ConnectIPv4(fd, peer, peerPort, &pending);
  if (error) {
    Sink::Destroy(sink);
    return platform::SocketResult(error);
  }
  // A connect that completed at once is still reported from the loop, like any other.
  if (!pending)
    sink->PostConnected();
  return VTDIC_OK;
}

int VDicomNet::Listen(const char *localAddress, uint16_t localPort, int backlog) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (m_pSink)
    return VTDIC_ERR_ALREADY_OPEN;
  int fd = -1;
  int result = OpenBound(localAddress, localPort, false, &fd);
  if (result != VTDIC_OK)
    return result;
  const int error = platform::ListenOn(fd, backlog);
  if (error) {
    platform::CloseSocket(fd);
    return platform::SocketResult(error);
  }
  if (!Sink::Create(this, fd, nullptr, Sink::State::kListening)) {
    platform::CloseSocket(fd);
    return VTDIC_ERR_MEMORY;
  }
  if (m_pIscl)
    m_pIscl->Session().Reset(vtdic::net::kIsclListening);
  m_connected = true;
  return VTDIC_OK;
}

int VDicomNet::Accept(VDicomNet *client) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (!client || client->m_secureMode != m_secureMode || client == this)
    return VTDIC_ERR_ARGUMENT;
  if (!m_pSink || client->m_pSink || m_pSink->GetState() != Sink::State::kListening)
    return VTDIC_ERR_NOT_CONNECTED;
  if (client->IsTls() && !client->m_pTls)
    return VTDIC_ERR_TLS_SESSION;
  int fd = -1;
  int error = platform::AcceptConnection(m_pSink->Descriptor(), &fd);
  m_pSink->RearmAccept(); // the next waiting connection raises OnAccept again
  if (error)
    return platform::SocketResult(error);
  if ((error = platform::ApplySocketOptions(fd, kConnectionOptions)) != 0) {
    platform::CloseSocket(fd);
    return platform::SocketResult(error);
  }
  Sink *sink = Sink::Create(client, fd, m_pSink, Sink::State::kConnected);
  if (!sink) {
    platform::CloseSocket(fd);
    return VTDIC_ERR_MEMORY;
  }
  client->m_connected = true;
  if (client->m_pIscl) {
    // The accepting side begins the ISCL set-up with its line check.
    const int started = client->m_pIscl->Session().Accepted();
    if (started != VTDIC_OK) {
      Sink::Destroy(sink);
      return started;
    }
  }
  if (client->IsTls()) {
    // The handshake begins at once; a failure here is the peer's first word already refused.
    sink->BeginSecure(true);
    sink->SecureStep();
    if (!client->m_pSink)
      return VTDIC_ERR_TLS_HANDSHAKE;
  }
  client->m_pSink->PostRead(); // bytes that came before the sink existed
  return VTDIC_OK;
}

void VDicomNet::Close() {
  if (m_pIscl && m_pSink && m_pIscl->Session().State() == vtdic::net::kIsclReady)
    CloseForced(0);
  else
    CloseNow();
}

void VDicomNet::CloseNow() {
  if (!m_pSink)
    return;
  m_pSink->Flush();
  m_pSink->EndSecure();
  Sink::Destroy(m_pSink);
}

// Only a secure ISCL link has a disconnection to queue; anything else closes at once.
int VDicomNet::CloseForced(unsigned int immediate) {
  if (!immediate && m_pIscl && m_pSink && m_pIscl->Session().State() == vtdic::net::kIsclReady)
    return m_pIscl->Session().Enqueue(vtdic::net::IsclSession::Kind::kDisconnect, nullptr, 0);
  CloseNow();
  return VTDIC_OK;
}
