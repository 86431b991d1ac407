// ISCL packets: a 32-byte header of eight little-endian 32-bit words (0, type, data length,
// result, four zeros) followed by the data. Every type has a bound on its data, checked
// before anything is allocated for it.
#ifndef VTDIC_NET_ISCL_ISCL_PACKET_H
#define VTDIC_NET_ISCL_ISCL_PACKET_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtdic::net::iscl {

constexpr size_t kHeaderSize = 32;
constexpr uint32_t kAccepted = 0;
constexpr uint32_t kRefused = 0xFFFFFFFFu;

enum PacketType : uint32_t {
  kLineCheckRequest = 0x00110001u,
  kLineCheckResponse = 0x00110003u,
  kAuthRequest = 0x00120001u,
  kAuthResponse = 0x00120003u,
  kPass1 = 0x00130002u,
  kPass2 = 0x00140002u,
  kPass3 = 0x00150002u,
  kAuthCompletion = 0x00160002u,
  kTransmissionRequest = 0x00200001u,
  kTransmissionResponse = 0x00200003u,
  kRandomRequest = 0x00210001u,
  kRandomResponse = 0x00210003u,
  kMessageBlock = 0x00200002u,
  kMessageCode = 0x00230002u,
  kThroughMode = 0x00260002u,
  kDisconnectRequest = 0x00FF0001u,
  kDisconnectResponse = 0x00FF0003u,
};

constexpr char kVersion[] = "MEDIS-ISCL V1.00"; // 16 bytes on the wire, no terminator
constexpr size_t kVersionSize = 16;
constexpr size_t kMaxAuthData = 128;
// The largest through-mode transmission taken.
constexpr size_t kMaxThroughMode = 1024 * 1024;
// A code is at most an MD5 digest encrypted: 16 bytes and a padding block.
constexpr size_t kMaxCode = 24;
// Block lengths below this are refused: they are the setter's floor, and 0 would never end.
constexpr uint32_t kMinBlockLength = 168;

struct Header {
  uint32_t type = 0;
  uint32_t length = 0; // bytes after the header
  uint32_t result = 0;
};

// The header at the start of bytes (kHeaderSize of them); false when its words 0 and 4 to 7
// are not zero.
bool ReadHeader(const uint8_t *bytes, Header *header);
// The largest data length the type may carry with the negotiated block length; 0 with
// *known false for a type that is not one of the channel's.
size_t DataLimit(uint32_t type, uint32_t blockLength, bool *known);

// A packet with its header and data.
std::vector<uint8_t> Build(uint32_t type, uint32_t result, const uint8_t *data, size_t length);
std::vector<uint8_t> Build(uint32_t type, uint32_t result, const std::vector<uint8_t> &data = {});

uint32_t Word(const uint8_t *bytes);
void PutWord(std::vector<uint8_t> &out, uint32_t value);
// 64-bit values travel as two little-endian words, the low one first.
uint64_t Value64(const uint8_t *bytes);
void PutValue64(std::vector<uint8_t> &out, uint64_t value);

} // namespace vtdic::net::iscl

#endif
