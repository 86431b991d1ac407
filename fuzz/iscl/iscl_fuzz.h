// The ISCL packet harness: a stream of packets into a session without a socket.
#ifndef VTDIC_FUZZ_ISCL_ISCL_FUZZ_H
#define VTDIC_FUZZ_ISCL_ISCL_FUZZ_H

#include <cstddef>
#include <cstdint>

namespace fuzziscl {

// The first byte chooses the side and the settings (connecting or accepting, encryption, code,
// session key); the rest is read as packets, framed as a connection frames them. Returns the
// session's state at the end; aborts when a bound is broken.
int feedPackets(const uint8_t *data, size_t size);

} // namespace fuzziscl

#endif
