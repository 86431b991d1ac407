// Pieces the upper layer's sending and receiving share.
#ifndef VTDIC_NET_UPPER_LAYER_H
#define VTDIC_NET_UPPER_LAYER_H

#include <vtdic/associate.h>

#include "net/sink.h"

namespace vtdic::net {

// Whether a connection's sink outlived a notification (which may close or delete it).
class SinkWatch {
public:
  explicit SinkWatch(const Sink *sink)
      : m_loop(sink ? sink->Loop() : nullptr), m_id(sink ? sink->Id() : 0) {}
  bool Alive() const { return m_loop && m_loop->Alive(m_id); }

private:
  platform::EventLoop *m_loop;
  platform::SinkId m_id;
};

// The accept association names the request's abstract syntaxes (the AC carries none) and,
// with titles, its AE titles.
void CompleteAccept(VDicomAssociate &accept, const VDicomAssociate &request, bool titles);

} // namespace vtdic::net

#endif
