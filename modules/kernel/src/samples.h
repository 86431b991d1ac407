// Reading and writing one value of a row, per depth: the primitives every operation uses.
#pragma once

#include <cstdint>

namespace vtr {

// Pixel x of a 1, 4 or 8-bit row (1 and 4 bits packed from the most significant bit).
inline uint32_t ReadIndex(const uint8_t *row, int32_t x, int32_t bits) {
  switch (bits) {
  case 1:
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  case 4:
    return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
  default:
    return row[x];
  }
}

inline void WriteIndex(uint8_t *row, int32_t x, int32_t bits, uint32_t value) {
  switch (bits) {
  case 1: {
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<uint8_t>(value & 1u ? row[x >> 3] | mask : row[x >> 3] & ~mask);
    break;
  }
  case 4: {
    const int shift = (x & 1) ? 0 : 4;
    row[x >> 1] =
        static_cast<uint8_t>((row[x >> 1] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
    break;
  }
  default:
    row[x] = static_cast<uint8_t>(value);
  }
}

// Little-endian 16-bit words of 12, 16 and 48-bit rows.
inline uint32_t ReadWord(const uint8_t *p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline void WriteWord(uint8_t *p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t ReadWord32(const uint8_t *p) { return ReadWord(p) | ReadWord(p + 2) << 16; }
inline void WriteWord32(uint8_t *p, uint32_t value) {
  WriteWord(p, value);
  WriteWord(p + 2, value >> 16);
}

inline uint32_t LowMask(int32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// A value of `from` bits as a value of `to` bits: low bits dropped, or filled with zeros.
inline uint32_t Rescale(uint32_t value, int32_t from, int32_t to) {
  return from >= to ? value >> (from - to) : value << (to - from);
}

} // namespace vtr
