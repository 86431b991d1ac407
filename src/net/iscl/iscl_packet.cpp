/*
 * Converts between ISCL packets and byte buffers, word by word and low byte first. Build writes
 * the header and appends the data, while ReadHeader takes a header apart. DataLimit then bounds
 * the length found there by packet type, so a caller can turn a packet down before its data is
 * stored.
 */
#include "net/iscl/iscl_packet.h"

#include "dataset/storage/byte_order.h"

namespace vtdic::net::iscl {

uint32_t Word(const uint8_t *bytes) { return Get32(bytes, true); }

void PutWord(std::vector<uint8_t> &out, uint32_t value) {
  // For example, 0x00200001 is written as 01 00 20 00.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

uint64_t Value64(const uint8_t *bytes) {
  // The high word is widened before the shift; shifting a 32-bit value by 32 is undefined.
  return uint64_t{Word(bytes)} | uint64_t{Word(bytes + 4)} << 32;
}

void PutValue64(std::vector<uint8_t> &out, uint64_t value) {
  PutWord(out, static_cast<uint32_t>(value));
  PutWord(out, static_cast<uint32_t>(value >> 32));
}

// The fields are filled in even when the result is false, so callers that ignore the result can
// still read them.
bool ReadHeader(const uint8_t *bytes, Header *header) {
  header->type = Word(bytes + 4);
  header->length = Word(bytes + 8);
  header->result = Word(bytes + 12);
  for (size_t word : {0, 4, 5, 6, 7})
    if (Word(bytes + 4 * word) != 0)
      return false;
  return true;
}

size_t DataLimit(uint32_t type, uint32_t blockLength, bool *known) {
  *known = true;
  switch (type) {
  case kLineCheckRequest:
  case kLineCheckResponse:
    // The version text and one more word.
    return kVersionSize + 4;
  case kAuthRequest:
    return 8 + kMaxAuthData;
  case kAuthResponse:
    return kMaxAuthData;
  case kPass1:
  case kPass3:
  case kRandomRequest:
    return 8;
  case kPass2:
  case kTransmissionRequest:
    return 16;
  case kTransmissionResponse:
    return 4;
  case kAuthCompletion:
  case kRandomResponse:
  case kDisconnectRequest:
  case kDisconnectResponse:
    return 0;
  case kMessageBlock:
    return blockLength;
  case kMessageCode:
    return kMaxCode;
  case kThroughMode:
    return kMaxThroughMode;
  default:
    *known = false;
    return 0;
  }
}

std::vector<uint8_t> Build(uint32_t type, uint32_t result, const uint8_t *data, size_t length) {
  std::vector<uint8_t> packet;
  packet.reserve(kHeaderSize + length);
  for (uint32_t word : {0u, type, static_cast<uint32_t>(length), result, 0u, 0u, 0u, 0u})
    PutWord(packet, word);
  packet.insert(packet.end(), data, data + length);
  return packet;
}

std::vector<uint8_t> Build(uint32_t type, uint32_t result, const std::vector<uint8_t> &data) {
  return Build(type, result, data.data(), data.size());
}

} // namespace vtdic::net::iscl
