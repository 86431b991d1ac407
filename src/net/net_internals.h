// Internal access to a connection's private sending, for the tests and the upper layer's
// own callers: SendRaw is not part of the public interface.
#ifndef VTDIC_NET_NET_INTERNALS_H
#define VTDIC_NET_NET_INTERNALS_H

#include <vtdic/net.h>

struct VDicomNetInternals {
  static int SendRaw(VDicomNet &net, const uint8_t *bytes, uint32_t length) {
    return net.SendRaw(bytes, length);
  }
};

#endif
