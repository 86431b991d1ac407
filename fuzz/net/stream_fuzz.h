// Body of the PDU stream harness, shared by the libFuzzer entry and the replay test. Input:
// the bytes a peer sends on one connection, as they come off the wire.
#ifndef VTDIC_FUZZ_NET_STREAM_FUZZ_H
#define VTDIC_FUZZ_NET_STREAM_FUZZ_H

#include <cstddef>
#include <cstdint>

namespace fuzznet {

struct StreamOutcome {
  uint32_t pdus = 0;     // PDUs handed on whole (OnReceive with result 0)
  uint32_t failures = 0; // OnReceive with a result other than 0
  uint32_t messages = 0; // DIMSE messages dispatched (OnReceiveData)
};

// Writes the bytes into one end of a socket pair whose other end is one of our connections,
// then closes that end for writing. The connection assembles and interprets the PDUs as it
// would from a TCP peer. A stream that opens with an A-ASSOCIATE-AC or -RJ is what an
// acceptor sends: the connection is then the requester and first sends a proposal of its own
// (verification and storage classes on contexts 1, 3 ... 15). Any other stream comes from a requester:
// the connection accepts its association request (each context on its first syntax) and
// answers a release request. Aborts when a PDU is handed on with a length other than its
// header's, a data set arrives without the transfer syntax it was loaded in, or the stream
// is not consumed to its end within a bound proportional to its size (a stall).
StreamOutcome feedStream(const uint8_t *data, size_t size);

} // namespace fuzznet

#endif
