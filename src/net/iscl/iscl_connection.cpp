/*
 * Ties an ISCL session to its owner's event sink. Packets and queue events go there, and an owner
 * without a sink counts as closed.
 */
#include "net/iscl/iscl_connection.h"

#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>

#include "net/pdu_codes.h"
#include "net/sink.h"

namespace vtdic::net {

int IsclConnection::SendPacket(const std::vector<uint8_t> &packet) {
  Sink *sink = m_owner->m_pSink;
  if (!sink)
    return VTDIC_ERR_NOT_CONNECTED;
  return sink->Queue(packet.data(), static_cast<uint32_t>(packet.size()));
}

void IsclConnection::PostQueue() {
  if (m_owner->m_pSink)
    m_owner->m_pSink->Post(kEventIsclQueue);
}

void IsclConnection::CloseNow() { m_owner->CloseNow(); }

bool IsclConnection::Open() const { return m_owner->m_pSink != nullptr; }

size_t IsclConnection::ReceiveLimit() const {
  // Takes the larger of the two, so a small data limit cannot shut out an association PDU.
  return std::max(m_owner->ReceiveLimit(kPduData), kMaxAssociatePdu);
}

} // namespace vtdic::net
