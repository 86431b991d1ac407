// Internal access to a connection's private sending, for the tests and the upper layer's
// own callers: SendRaw is not part of the public interface. Adopt makes a connection of a
// socket opened elsewhere (one end of a socket pair), on the accepting side as Accept does or
// on the requesting side as Connect does.
#ifndef VTDIC_NET_NET_INTERNALS_H
#define VTDIC_NET_NET_INTERNALS_H

#include <vtdic/net.h>
#include <vtdic/results.h>

#include "net/sink.h"

struct VDicomNetInternals {
  static int SendRaw(VDicomNet &net, const uint8_t *bytes, uint32_t length) {
    return net.SendRaw(bytes, length);
  }
  // 0, or 9 when the connection is already open, 2 when it cannot join the thread's loop;
  // the descriptor is the connection's once this succeeds.
  static int Adopt(VDicomNet &net, int fd, bool accepting) {
    if (net.m_pSink)
      return VTDIC_ERR_ARGUMENT;
    vtdic::net::Sink *sink =
        vtdic::net::Sink::Create(&net, fd, nullptr, vtdic::net::Sink::State::kConnected);
    if (!sink)
      return VTDIC_ERR_MEMORY;
    if (accepting)
      sink->SetAccepting();
    net.m_connected = true;
    sink->PostRead();
    return VTDIC_OK;
  }
};

#endif
