// ISCL session: framing bounds, the send queue, packet dispatch by state, and closing.
#include "net/iscl/iscl_session.h"

#include <vtdic/net.h>
#include <vtdic/results.h>

#include <openssl/crypto.h>

#include <new>

namespace vtdic::net {

using namespace iscl;

// Handlers keep a copy of the shared token across calls to the owner, so they can tell afterwards
// whether the session still exists.
IsclSession::IsclSession(VDicomNet *owner, IsclLink *link)
    : m_owner(owner), m_link(link), m_token(std::make_shared<bool>(true)) {}

// Clearing the flag reaches the copies of the token held by handlers further up the stack. The
// keys are wiped before their memory is released.
IsclSession::~IsclSession() {
  *m_token = false;
  OPENSSL_cleanse(m_settings.mutualKeys, sizeof m_settings.mutualKeys);
  OPENSSL_cleanse(m_settings.encryptKeys, sizeof m_settings.encryptKeys);
  OPENSSL_cleanse(&m_messageKey, sizeof m_messageKey);
}

// Clears what belongs to one connection and enters the given state. The settings and the token
// stay, so a session can be used again with the same keys.
void IsclSession::Reset(int state) {
  m_state = state;
  m_error = 0;
  m_busy = false;
  m_blockLength = 0;
  m_mutualKeyNumber = 0;
  m_ownChallenge = 0;
  m_peerAuthData.clear();
  m_peerEncryption = m_peerCode = m_peerKeyNumber = 0;
  m_queue.clear();
  m_sending.clear();
  m_outgoing.clear();
  OPENSSL_cleanse(&m_messageKey, sizeof m_messageKey);
  m_receiving.clear();
  m_received.clear();
}

uint64_t IsclSession::MutualKey() const {
  // The number is 1 to 8 once the set-up has checked it; before, the first key.
  const uint32_t number = m_mutualKeyNumber ? m_mutualKeyNumber : 1;
  return m_settings.mutualKeys[number - 1];
}

int IsclSession::Send(uint32_t type, uint32_t result, const std::vector<uint8_t> &data) {
  return m_link->SendPacket(Build(type, result, data));
}

// Needs kHeaderSize readable bytes. Returns the size of the whole packet, or 0 when the header is
// malformed, the type unknown or the data too long: a transmission request with 16 data bytes
// gives 48, with 17 it gives 0.
size_t IsclSession::FrameSize(const uint8_t *bytes) const {
  Header header;
  bool known = false;
  if (!ReadHeader(bytes, &header))
    return 0;
  // Until a block length is agreed m_blockLength is 0, and our own maximum serves as the bound.
  const size_t limit =
      DataLimit(header.type, m_blockLength ? m_blockLength : m_settings.maxBlockLength, &known);
  return known && header.length <= limit ? kHeaderSize + header.length : 0;
}

// Relies on the numeric order of the states, so a new state must be placed with these two ranges
// in mind.
bool IsclSession::SettingUp() const {
  return m_state < kIsclAwaitTransmissionResponse ||
         (m_state >= kIsclSendingLineCheck && m_state < kIsclReady);
}

void IsclSession::Malformed() {
  if (SettingUp()) {
    Fail(VTDIC_ERR_ISCL_UNEXPECTED);
    return;
  }
  // A secure link whose stream can no longer be followed: reported, then closed.
  const Token token = m_token;
  m_error = VTDIC_ERR_ISCL_UNEXPECTED;
  m_state = kIsclClosed;
  m_owner->SetIsSecureConnected(0);
  m_owner->OnReceive(VTDIC_ERR_ISCL_UNEXPECTED, 0, nullptr, 0);
  if (!Alive(token))
    return;
  // Both pointers are copied out first because closing may end this session. A connection that
  // belongs to a server reports through the server.
  VDicomNet *owner = m_owner;
  VDicomNet *reporter = owner->GetServer() ? owner->GetServer() : owner;
  m_link->CloseNow();
  reporter->OnClose(VTDIC_ERR_ISCL_UNEXPECTED, owner);
}

// Ends the set-up with an error and closes the link before the application hears of it. The queue
// is touched afterwards just if the session outlived that call.
void IsclSession::Fail(int error) {
  const Token token = m_token;
  m_error = error;
  m_state = kIsclClosed;
  m_busy = false;
  m_owner->SetIsSecureConnected(0);
  m_link->CloseNow();
  m_owner->OnSecureLinkReady(error);
  if (*token)
    m_queue.clear();
}

void IsclSession::Secure(const Token &token) {
  // The state changes before the report, so a PDU queued from inside the handler already finds the
  // session ready.
  m_state = kIsclReady;
  m_owner->SetIsSecureConnected(1);
  m_owner->OnSecureLinkReady(VTDIC_OK);
  // PDUs the application queued before the link was ready go now.
  if (Alive(token) && !m_queue.empty())
    m_link->PostQueue();
}

void IsclSession::Process(int error, const uint8_t *packet, size_t length) {
  const Token token = m_token;
  if (error || !packet || length < kHeaderSize) {
    m_error = error ? error : VTDIC_ERR_ISCL_UNEXPECTED;
    m_state = m_owner->GetIsSecureConnected() ? kIsclReady : kIsclClosed;
    m_owner->OnReceive(m_error, 0, nullptr, 0);
    return;
  }
  Header header;
  ReadHeader(packet, &header);
  // The packet must be exactly as long as its header says. Widening to size_t keeps a length near
  // the 32-bit maximum from wrapping where size_t has 64 bits.
  if (kHeaderSize + size_t{header.length} != length) {
    Malformed();
    return;
  }
  const uint8_t *data = packet + kHeaderSize;
  if (SettingUp())
    SetUpStep(token, header, data);
  else
    MessageStep(token, header, data);
}

// Before the link is ready, or during an exchange, the entry just waits: Secure or the end of the
// exchange posts the event. The null message pointer marks bytes that are already complete.
int IsclSession::Enqueue(Kind kind, const uint8_t *bytes, size_t length) {
  try {
    m_queue.push_back({kind, std::vector<uint8_t>(bytes, bytes + length), nullptr});
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  if (m_state == kIsclReady && !m_busy)
    m_link->PostQueue();
  return VTDIC_OK;
}

// The message belongs to the session from the call on; if queueing fails it is destroyed, not
// handed back.
int IsclSession::Enqueue(std::unique_ptr<OutgoingMessage> message) {
  try {
    m_queue.push_back({Kind::kMessage, {}, std::move(message)});
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  if (m_state == kIsclReady && !m_busy)
    m_link->PostQueue();
  return VTDIC_OK;
}

// Makes one PDU per exchange, so a long message is never held in memory as a whole.
void IsclSession::StartNextPdu(const Token &token, Node &node) {
  Node pdu{Kind::kMessage, {}, nullptr};
  size_t length = 0;
  try {
    pdu.bytes.resize(node.message->LargestPdu());
  } catch (const std::bad_alloc &) {
    pdu.bytes.clear();
  }
  if (pdu.bytes.empty() || !node.message->NextPdus(pdu.bytes.data(), pdu.bytes.size(), &length)) {
    // The rest of the message cannot be made: it goes, reported, and the queue goes on.
    m_owner->RaiseSend(pdu.bytes.empty() ? VTDIC_ERR_MEMORY : VTDIC_ERR_READ, 0, 0, nullptr);
    if (Alive(token) && !m_queue.empty())
      m_link->PostQueue();
    return;
  }
  pdu.bytes.resize(length);
  // The unfinished message returns to the front, so its next PDU goes before anything queued
  // later.
  if (!node.message->Finished())
    m_queue.push_front(std::move(node));
  StartMessage(token, pdu);
}

// While an exchange runs nothing happens: whatever ends it posts the queue event again.
void IsclSession::RunQueue() {
  const Token token = m_token;
  if (m_state != kIsclReady || m_busy || m_queue.empty())
    return;
  // The entry leaves the queue before any handler runs, as handlers may add to the queue or
  // destroy the session.
  Node node = std::move(m_queue.front());
  m_queue.pop_front();
  switch (node.kind) {
  case Kind::kThrough:
    // Through-mode data gets no answer, so the session stays ready and the next entry can follow
    // at once.
    Send(kThroughMode, kAccepted, node.bytes);
    if (!m_queue.empty())
      m_link->PostQueue();
    return;
  case Kind::kMessage:
    if (node.message)
      StartNextPdu(token, node);
    else
      StartMessage(token, node);
    return;
  case Kind::kDisconnect:
    m_busy = true;
    m_state = kIsclAwaitDisconnect;
    // If the request cannot be sent no answer will come, so the link is closed right away.
    if (Send(kDisconnectRequest, kAccepted) != VTDIC_OK)
      m_link->CloseNow();
    return;
  }
}

// Matches sent packets with the messages in m_outgoing, oldest first, and reports a message once
// its last packet has gone.
void IsclSession::PacketSent(int error, const uint8_t *packet, size_t length) {
  if (error || !packet || length < kHeaderSize) {
    m_owner->RaiseSend(error, 0, 0, nullptr);
    return;
  }
  Header header;
  ReadHeader(packet, &header);
  const uint8_t *data = packet + kHeaderSize;
  if (header.type == kThroughMode) {
    m_owner->OnNonSecureSendISCL(VTDIC_OK, header.length ? data[0] : 0, header.length);
    return;
  }
  if (m_outgoing.empty())
    return;
  Outgoing &message = m_outgoing.front();
  if (header.type == kMessageBlock)
    message.sent += header.length;
  // With a code, the code packet ends the message; without one, the byte count does. Blocks of
  // 400, 400 and 200 complete a length of 1000 at the third.
  const bool done =
      header.type == kMessageCode ||
      (header.type == kMessageBlock && !message.withCode && message.sent >= message.length);
  if (!done)
    return;
  // The reference dies with pop_front, so the values are copied. The report comes last because its
  // handler may destroy the session.
  const Outgoing finished = message;
  m_outgoing.pop_front();
  m_owner->RaiseSend(VTDIC_OK, finished.pduType, finished.length, nullptr);
}

// Abandons the current exchange and reports an abort, but leaves the link open and the session
// ready.
void IsclSession::Unexpected(const Token &token) {
  m_error = VTDIC_ERR_ISCL_UNEXPECTED;
  m_busy = false;
  m_state = kIsclReady;
  m_owner->OnReceiveAbort(0, 65);
  if (Alive(token) && !m_queue.empty())
    m_link->PostQueue();
}

void IsclSession::OnDisconnectRequest() {
  // The answer goes out first, while the link is still open.
  Send(kDisconnectResponse, kAccepted);
  m_state = kIsclClosed;
  m_owner->SetIsSecureConnected(0);
  m_link->CloseNow();
}

void IsclSession::OnDisconnectResponse(const Token &, const Header &header) {
  m_state = kIsclClosed;
  m_busy = false;
  m_owner->SetIsSecureConnected(0);
  // Taken before closing, after which the session's members may be gone. This method reports a
  // close just when the peer refused the disconnect.
  VDicomNet *reporter = m_owner->GetServer() ? m_owner->GetServer() : m_owner;
  VDicomNet *owner = m_owner;
  m_link->CloseNow();
  if (header.result != kAccepted)
    reporter->OnClose(VTDIC_ERR_ISCL_DISCONNECT, owner);
}

} // namespace vtdic::net
