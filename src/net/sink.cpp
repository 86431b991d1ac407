// Event sink: creation and destruction, the send queue, and the connect, close and write
// events. Every notification may close or delete the connection, so after each one the sink
// is looked up again by its name before anything of it is touched.
#include "net/sink.h"

#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <new>

#include "dataset/storage/byte_order.h"
#include "net/iscl/iscl_connection.h"
#include "net/pdu_codes.h"
#include "net/tls/tls_session.h"
#include "platform/tcp_socket.h"

namespace vtdic::net {

using platform::EventLoop;

Sink::Sink(VDicomNet *owner, int fd, Sink *server, State state, EventLoop *loop)
    : m_owner(owner), m_channel(&PlainChannel()), m_tls(owner->m_pTls.get()),
      m_iscl(owner->m_pIscl != nullptr), m_fd(fd), m_server(server),
      m_accepting(server != nullptr), m_state(state), m_loop(loop) {
  if (m_tls)
    m_channel = m_tls;
}

Sink *Sink::Create(VDicomNet *owner, int fd, Sink *server, State state) {
  EventLoop *loop = EventLoop::ForThread();
  if (!loop)
    return nullptr;
  Sink *sink = new (std::nothrow) Sink(owner, fd, server, state, loop);
  if (!sink)
    return nullptr;
  if (server) {
    try {
      server->m_clients.push_back(sink);
    } catch (const std::bad_alloc &) {
      delete sink;
      return nullptr;
    }
  }
  const uint32_t interest = state == State::kConnecting  ? platform::kEventConnect
                            : state == State::kListening ? platform::kEventAccept
                                                         : platform::kEventRead;
  sink->m_id = loop->Add(fd, sink, interest);
  if (!sink->m_id) {
    if (server)
      server->m_clients.pop_back();
    delete sink;
    return nullptr;
  }
  owner->m_pSink = sink;
  return sink;
}

void Sink::Destroy(Sink *sink) {
  const std::vector<Sink *> clients = sink->m_clients;
  for (Sink *client : clients)
    Destroy(client);
  if (sink->m_server) {
    auto &siblings = sink->m_server->m_clients;
    siblings.erase(std::find(siblings.begin(), siblings.end(), sink));
  }
  sink->m_loop->Remove(sink->m_id);
  platform::CloseSocket(sink->m_fd);
  sink->m_owner->ForgetSink();
  delete sink;
}

int Sink::Append(Node &&node, uint64_t bytes) {
  if (m_sendError)
    return m_sendError;
  try {
    m_queue.push_back(std::move(node));
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  m_queued += bytes;
  m_loop->Post(m_id, platform::kEventWrite);
  return VTDIC_OK;
}

int Sink::Queue(const uint8_t *bytes, uint32_t length) {
  Node node;
  if (!node.bytes.Assign(bytes, length))
    return VTDIC_ERR_MEMORY;
  return Append(std::move(node), length);
}

int Sink::Queue(std::unique_ptr<OutgoingMessage> message) {
  const uint64_t bytes = message->PduBytes();
  Node node;
  node.message = std::move(message);
  return Append(std::move(node), bytes);
}

void Sink::Flush() {
  if (m_state == State::kConnected && !m_sendError && ChannelOpen())
    SendQueue(false);
}

bool Sink::ChannelOpen() const { return !m_tls || m_owner->m_tlsStatus == VTDIC_TLS_ESTABLISHED; }

void Sink::RearmAccept() { m_loop->SetInterest(m_id, platform::kEventAccept); }

void Sink::PostRead() { m_loop->Post(m_id, platform::kEventRead); }

void Sink::PostConnected() { m_loop->Post(m_id, platform::kEventConnect); }

void Sink::Post(uint32_t code) { m_loop->Post(m_id, code); }

uint32_t Sink::ConnectedInterest() const {
  const bool handshakeWrites = m_tls && !ChannelOpen() && m_tls->WaitsForWritable();
  return platform::kEventRead |
         (m_waitingWritable || handshakeWrites ? uint32_t{platform::kEventWrite} : 0u);
}

void Sink::OnEvent(platform::SinkId, uint32_t code, int error) {
  switch (code) {
  case platform::kEventConnect:
    HandleConnect(error);
    break;
  case platform::kEventAccept:
    if (m_state == State::kListening)
      m_owner->OnAccept(platform::SocketResult(error));
    break;
  case platform::kEventRead:
    if (m_state == State::kConnected)
      HandleRead(error);
    break;
  case platform::kEventWrite:
    if (m_state == State::kConnected)
      HandleWrite(error);
    break;
  case platform::kEventClose:
    // Bytes read ahead before the peer closed are PDUs it sent: they go first, one an event.
    if (m_state == State::kConnected && ReadAheadLeft()) {
      platform::EventLoop *loop = m_loop;
      const platform::SinkId id = m_id;
      HandleRead(0);
      if (loop->Alive(id))
        loop->Post(id, platform::kEventClose);
      break;
    }
    HandleClose(error);
    break;
  case kEventIsclQueue:
    if (m_iscl && m_state == State::kConnected)
      m_owner->m_pIscl->Session().RunQueue();
    break;
  default:
    break;
  }
}

void Sink::HandleConnect(int error) {
  if (m_state != State::kConnecting)
    return;
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  VDicomNet *owner = m_owner;
  const int result = platform::SocketResult(error);
  if (result == VTDIC_OK) {
    m_state = State::kConnected;
    owner->m_connected = true;
    loop->SetInterest(id, ConnectedInterest());
    if (m_iscl)
      owner->m_pIscl->Session().Connected();
    if (m_tls)
      BeginSecure(false);
    else if (!m_queue.empty())
      loop->Post(id, platform::kEventWrite);
  }
  owner->OnConnect(result);
  if (!loop->Alive(id))
    return;
  if (result != VTDIC_OK)
    Destroy(this);
  else if (m_tls)
    SecureStep();
}

// An accepted connection reports its close to the server, any other to itself.
void Sink::HandleClose(int error) {
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  VDicomNet *owner = m_owner;
  VDicomNet *reporter = m_server ? m_server->m_owner : owner;
  owner->m_connected = false;
  reporter->OnClose(platform::SocketResult(error), owner);
  if (loop->Alive(id))
    Destroy(this);
}

// A socket that refuses with an error other than would-block is reported once and not tried
// again; its close event follows.
void Sink::HandleWrite(int error) {
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  if (m_sendError)
    return;
  if (error) {
    m_owner->ReportSend(platform::SocketResult(error), nullptr, 0);
    return;
  }
  if (!ChannelOpen()) {
    if (m_tls && m_owner->m_tlsStatus != VTDIC_TLS_NONE)
      SecureStep(); // the handshake wanted room to write
    return;
  }
  const Sending sending = SendQueue(true);
  if (sending == Sending::kFailed) {
    m_waitingWritable = false;
    loop->SetInterest(id, ConnectedInterest());
    if (!ReportAlerts())
      return;
    m_owner->ReportSend(m_sendError, nullptr, 0);
    // A broken TLS session never reads or writes again: the connection ends here.
    if (loop->Alive(id) && m_channel->Failed())
      HandleClose(m_sendError);
    return;
  }
  if (!loop->Alive(id))
    return;
  // A TLS session may need the peer's input before it can write on: the next read event
  // takes the write up again, with no write interest spinning meanwhile.
  const bool blocked = sending == Sending::kBlocked;
  const bool waiting = blocked && m_channel->WaitsForWritable();
  if (blocked && !waiting)
    m_writeAfterRead = true;
  if (m_waitingWritable != waiting) {
    m_waitingWritable = waiting;
    loop->SetInterest(id, ConnectedInterest());
  }
}

// PDUs of the front message up to this many bytes (at least one PDU) go to the socket in one
// call. An idle connection keeps at most a small staging buffer: a server holds thousands.
constexpr size_t kStagingBytes = 256 * 1024;
constexpr size_t kIdleStagingBytes = 64 * 1024;

Sink::Sending Sink::SendQueue(bool report) {
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  while (!m_queue.empty()) {
    Node &node = m_queue.front();
    if (node.message && !m_staged) {
      if (node.message->Finished()) {
        m_queue.pop_front();
        continue;
      }
      if (!Stage(node)) {
        m_sendError = VTDIC_ERR_READ;
        return Sending::kFailed;
      }
    }
    const uint8_t *bytes = node.message ? m_staging.Data() : node.bytes.Data();
    const size_t size = node.message ? m_staged : node.bytes.Size();
    while (node.sent < size) {
      const int64_t sent = m_channel->Send(m_fd, bytes + node.sent, size - node.sent);
      if (sent == -VTDIC_ERR_WOULD_BLOCK)
        return Sending::kBlocked;
      if (sent <= 0) {
        m_sendError = sent < 0 ? static_cast<int>(-sent) : VTDIC_ERR_SOCKET;
        return Sending::kFailed;
      }
      node.sent += static_cast<size_t>(sent);
    }
    if (node.message) {
      if (!report) {
        node.sent = m_staged = 0;
        continue;
      }
      if (!ReportStaged())
        return Sending::kDone;
      continue;
    }
    ValueBuffer done = std::move(node.bytes);
    m_queue.pop_front();
    m_queued -= done.Size();
    if (report) {
      m_owner->ReportSend(VTDIC_OK, done.Data(), static_cast<uint32_t>(done.Size()));
      if (!loop->Alive(id))
        return Sending::kDone;
    }
  }
  if (m_staging.Size() > kIdleStagingBytes)
    m_staging.Clear();
  return Sending::kDone;
}

bool Sink::Stage(Node &node) {
  OutgoingMessage &message = *node.message;
  const size_t largest = message.LargestPdu();
  const size_t room = std::max(largest, std::min<size_t>(kStagingBytes, message.PduBytes()));
  if (m_staging.Size() < room && !m_staging.Resize(room))
    return false;
  node.sent = 0;
  return message.NextPdus(m_staging.Data(), room, &m_staged);
}

// The staged PDUs leave the sink before they are reported: a notification that sends or
// pumps again stages the next ones into a buffer of its own.
bool Sink::ReportStaged() {
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  ValueBuffer staged = std::move(m_staging);
  const size_t size = m_staged;
  m_staged = 0;
  m_queue.front().sent = 0;
  for (size_t offset = 0; offset < size;) {
    const uint32_t length = Get32(staged.Data() + offset + 2, false) + kPduHeaderSize;
    m_queued -= length;
    m_owner->ReportSend(VTDIC_OK, staged.Data() + offset, length);
    if (!loop->Alive(id))
      return false;
    offset += length;
  }
  if (!m_staging.Data())
    m_staging = std::move(staged);
  return true;
}

void Sink::BeginSecure(bool server) {
  m_tls->Attach(m_fd, server);
  m_owner->m_tlsStatus = server ? VTDIC_TLS_SERVER_HANDSHAKE : VTDIC_TLS_CLIENT_HANDSHAKE;
}

void Sink::SecureStep() {
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  VDicomNet *owner = m_owner;
  const TlsSession::Step step = m_tls->Handshake();
  if (!ReportAlerts())
    return;
  if (step == TlsSession::Step::kWaiting) {
    loop->SetInterest(id, ConnectedInterest());
    return;
  }
  if (step == TlsSession::Step::kFailed) {
    owner->m_tlsStatus = VTDIC_TLS_NONE;
    owner->m_secureConnected = false;
    owner->OnSecureLinkReady(VTDIC_ERR_TLS_SESSION);
    if (loop->Alive(id)) {
      // Unread input would turn the close into a reset, and the peer could lose our alert.
      platform::DiscardInput(m_fd);
      Destroy(this);
    }
    return;
  }
  owner->m_tlsStatus = VTDIC_TLS_ESTABLISHED;
  owner->m_secureConnected = true;
  loop->SetInterest(id, ConnectedInterest());
  // PDUs queued before the handshake ended, and input the session already holds.
  if (!m_queue.empty())
    loop->Post(id, platform::kEventWrite);
  if (m_tls->HoldsInput())
    PostRead();
  owner->OnSecureLinkReady(VTDIC_OK);
}

void Sink::EndSecure() {
  if (m_tls && ChannelOpen())
    m_tls->Shutdown();
}

bool Sink::ReportAlerts() {
  if (!m_tls)
    return true;
  EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  VDicomNet *owner = m_owner;
  for (const int alert : m_tls->TakeAlerts()) {
    owner->OnReceive(alert, 0, nullptr, 0);
    if (!loop->Alive(id))
      return false;
  }
  return true;
}

} // namespace vtdic::net
