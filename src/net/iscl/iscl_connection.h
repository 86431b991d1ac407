// The ISCL session of a connection object and its link to the object's event sink.
#ifndef VTDIC_NET_ISCL_ISCL_CONNECTION_H
#define VTDIC_NET_ISCL_ISCL_CONNECTION_H

#include "net/iscl/iscl_session.h"

namespace vtdic::net {

// The event the ISCL queue posts to its sink.
constexpr uint32_t kEventIsclQueue = 0xDC00;

class IsclConnection final : public IsclLink {
public:
  explicit IsclConnection(VDicomNet *owner) : m_owner(owner), m_session(owner, this) {}
  IsclSession &Session() { return m_session; }
  const IsclSession &Session() const { return m_session; }

  int SendPacket(const std::vector<uint8_t> &packet) override;
  void PostQueue() override;
  void CloseNow() override;
  bool Open() const override;
  size_t ReceiveLimit() const override;

private:
  VDicomNet *m_owner;
  IsclSession m_session;
};

} // namespace vtdic::net

#endif
