// Body of the A-ASSOCIATE decoder harness, shared by the libFuzzer entry, the seed writer and
// the replay test. Input: one mode byte, then a whole A-ASSOCIATE-RQ or -AC PDU. Mode bit 0
// parses against a reference request (as an accept is), otherwise against the object itself.
#ifndef VTDIC_FUZZ_NET_ASSOCIATE_FUZZ_H
#define VTDIC_FUZZ_NET_ASSOCIATE_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzznet {

// The parse result (0, 9, 17 or 18). A request that parses is encoded again and that image
// parsed and encoded once more: both images must agree, else the process aborts.
int decodeAssociate(const uint8_t *data, size_t size);

// The reference request of mode 1: verification, CT storage and one more storage class.
std::vector<uint8_t> referenceRequest();

} // namespace fuzznet

#endif
