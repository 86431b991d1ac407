// Event sink: the read event. Bytes are gathered into one PDU at a time (6-byte header, then
// the length it announces); a complete PDU is handed to the connection and the event ends,
// so one read event completes at most one PDU and the rest waits for the next event. The
// socket is read ahead: one receive takes what is there up to kReadAhead bytes (a long PDU
// body goes straight to its place), and bytes left over after a PDU post the next read event.
#include "net/sink.h"

#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>

#include "dataset/storage/byte_order.h"
#include "net/iscl/iscl_connection.h"
#include "net/pdu_codes.h"
#include "platform/tcp_socket.h"

namespace vtdic::net {

void Sink::ReportReadError(int result) {
  if (m_iscl)
    m_owner->OnReceivedISCLPacket(result, nullptr, 0);
  else
    m_owner->Receive(result, 0, nullptr, 0);
}

void Sink::HandleRead(int error) {
  if (error) {
    ReportReadError(platform::SocketResult(error));
    return;
  }
  if (!ChannelOpen()) {
    // A TLS connection reads only its handshake until it is secure; with no handshake
    // running (status 0) the input is not PDU data and stays unread.
    if (m_owner->m_tlsStatus != VTDIC_TLS_NONE)
      SecureStep();
    return;
  }
  platform::EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  while (ReadStep()) {
  }
  if (!loop->Alive(id))
    return;
  // What the TLS session decrypted already is announced by no socket event.
  if (m_channel->HoldsInput())
    PostRead();
  if (m_writeAfterRead) {
    m_writeAfterRead = false;
    loop->Post(id, platform::kEventWrite);
  }
}

size_t Sink::ReceiveInto(uint8_t *buffer, size_t count) {
  const int64_t received = m_channel->Receive(m_fd, buffer, count);
  if (!ReportAlerts())
    return 0;
  if (received > 0)
    return static_cast<size_t>(received);
  if (received == 0) {
    HandleClose(0); // the peer closed, perhaps in the middle of a PDU: that PDU is dropped
    return 0;
  }
  const int result = static_cast<int>(-received);
  if (result == VTDIC_ERR_WOULD_BLOCK)
    return 0;
  platform::EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  ReportReadError(result);
  // A broken TLS session never reads again: the connection ends instead of reporting the
  // same failure on every event.
  if (loop->Alive(id) && m_channel->Failed())
    HandleClose(result);
  return 0;
}

size_t Sink::Take(uint8_t *buffer, size_t count) {
  if (m_aheadStart == m_aheadEnd) {
    if (count >= kReadAhead || (!m_ahead.Data() && !m_ahead.Resize(kReadAhead)))
      return ReceiveInto(buffer, count);
    const size_t received = ReceiveInto(m_ahead.Data(), kReadAhead);
    if (!received)
      return 0; // the sink may be gone
    m_aheadStart = 0;
    m_aheadEnd = received;
  }
  const size_t take = std::min(count, m_aheadEnd - m_aheadStart);
  std::memcpy(buffer, m_ahead.Data() + m_aheadStart, take);
  m_aheadStart += take;
  return take;
}

bool Sink::ReadAheadLeft() const { return m_aheadStart < m_aheadEnd; }

bool Sink::SkipStep() {
  uint8_t scratch[4096];
  const size_t received =
      Take(scratch, static_cast<size_t>(std::min<uint64_t>(m_skipped, sizeof scratch)));
  if (!received)
    return false;
  m_skipped -= received;
  if (m_skipped > 0)
    return true;
  PostReadAhead(); // the next PDU may be read already
  return false;
}

size_t Sink::HeaderSize() const { return m_iscl ? iscl::kHeaderSize : kPduHeaderSize; }

uint64_t Sink::UnitSize() const {
  if (m_iscl)
    return m_owner->m_pIscl->Session().FrameSize(m_buffer.Data());
  return uint64_t{Get32(m_buffer.Data() + 2, false)} + kPduHeaderSize;
}

bool Sink::ReadStep() {
  if (m_skipped)
    return SkipStep();
  if (m_pduSize == 0) {
    const size_t header = HeaderSize();
    if (m_buffer.Size() < header && !m_buffer.Resize(header)) {
      ReportReadError(VTDIC_ERR_MEMORY);
      return false;
    }
    const size_t received = Take(m_buffer.Data() + m_received, header - m_received);
    if (!received)
      return false;
    m_received += received;
    if (m_received < header)
      return true;
    const uint8_t type = m_buffer.Data()[0];
    const uint64_t size = UnitSize();
    if (m_iscl && size == 0) {
      // An ISCL header of no known type, or announcing more than its type carries: nothing
      // after it can be framed.
      m_received = 0;
      m_owner->m_pIscl->Session().Malformed();
      return false;
    }
    if (!m_iscl && size > m_owner->ReceiveLimit(type)) {
      m_received = 0;
      m_skipped = size - kPduHeaderSize;
      PostReadAhead();
      m_owner->Receive(VTDIC_ERR_PDU_TOO_LONG, type, nullptr, 0);
      return false; // the sink may be gone; the skipping goes on with the next event
    }
    if (m_buffer.Size() < size && !m_buffer.Resize(static_cast<size_t>(size))) {
      m_received = 0;
      m_skipped = size - header;
      PostReadAhead();
      if (m_iscl)
        ReportReadError(VTDIC_ERR_MEMORY);
      else
        m_owner->Receive(VTDIC_ERR_MEMORY, type, nullptr, 0);
      return false;
    }
    m_pduSize = static_cast<size_t>(size);
  }
  if (m_received < m_pduSize) {
    const size_t received = Take(m_buffer.Data() + m_received, m_pduSize - m_received);
    if (!received)
      return false;
    m_received += received;
    if (m_received < m_pduSize)
      return true;
  }
  // The PDU leaves the sink before it is handed on: a notification that pumps events again
  // must not find it half reused.
  ValueBuffer pdu = std::move(m_buffer);
  const size_t size = m_pduSize;
  m_received = m_pduSize = 0;
  platform::EventLoop *loop = m_loop;
  const platform::SinkId id = m_id;
  PostReadAhead();
  if (m_iscl)
    m_owner->OnReceivedISCLPacket(VTDIC_OK, pdu.Data(), static_cast<uint32_t>(size));
  else
    m_owner->Receive(VTDIC_OK, pdu.Data()[0], pdu.Data(), static_cast<uint32_t>(size));
  if (loop->Alive(id) && !m_buffer.Data())
    m_buffer = std::move(pdu);
  return false;
}

// Bytes already read wait for an event of their own, as they would in the socket; an idle
// connection keeps no read-ahead buffer.
void Sink::PostReadAhead() {
  if (ReadAheadLeft())
    PostRead();
  else
    m_ahead.Clear();
}

} // namespace vtdic::net
