// Huffman tables (T.81 Annex C and K.2): the decoder's lookup tables built from a table as a DHT
// segment defines it, and, for the coders, the code of each symbol and tables made to measure for
// the symbol frequencies of one image.
#ifndef VTJPEG_HUFFMAN_H
#define VTJPEG_HUFFMAN_H

#include <cstdint>

#include "bit_reader.h"

namespace vtjpeg {

// A table as a DHT segment carries it: how many codes have each length 1 to 16, and the
// symbols in the order of their codes.
struct HuffmanTable {
  uint8_t counts[16] = {};
  uint8_t symbols[256] = {};
  int total = 0;
};

class HuffmanDecoder {
public:
  // False when the lengths do not form a prefix code (more codes than a length can hold).
  bool build(const HuffmanTable &table);

  // The next symbol, or -1 for a bit pattern that is no code of the table. Always inlined: the
  // decoders keep their reader in registers only while no call can see it.
  __attribute__((always_inline)) int decode(BitReader &reader) const {
    reader.fill();
    uint16_t entry = fast_[reader.peek(kFastBits)];
    if (entry != 0) {
      reader.skip(entry >> 8);
      return entry & 0xFF;
    }
    uint32_t bits16 = reader.peek(16);
    for (int length = kFastBits + 1; length <= 16; ++length) {
      int32_t code = static_cast<int32_t>(bits16 >> (16 - length));
      if (code <= maxCode_[length]) {
        reader.skip(length);
        return symbols_[offset_[length] + code];
      }
    }
    return -1;
  }

private:
  static constexpr int kFastBits = 9;

  uint16_t fast_[1 << kFastBits] = {}; // codes up to kFastBits long: length << 8 | symbol
  int32_t maxCode_[17] = {};           // largest code of each length, -1 when there is none
  int32_t offset_[17] = {};            // index of the length's first symbol minus its first code
  uint8_t symbols_[256] = {};
};

// How a coder sends a signed value (T.81 F.1.2.1): its magnitude category, the number of bits
// of its absolute value, then that many bits: the value itself when positive, value - 1 in two's
// complement when negative.
struct Magnitude {
  int category;
  uint32_t bits;
};

inline Magnitude magnitude(int32_t value) {
  uint32_t absolute = static_cast<uint32_t>(value < 0 ? -value : value);
  int category = absolute == 0 ? 0 : 32 - __builtin_clz(absolute);
  uint32_t bits = static_cast<uint32_t>(value < 0 ? value - 1 : value);
  return {category, bits & ((uint32_t{1} << category) - 1)};
}

// Code and length of every symbol of a table, for writing.
struct HuffmanCode {
  uint16_t code[256] = {};
  uint8_t length[256] = {};
};

HuffmanCode huffmanCode(const HuffmanTable &table);

// The table that codes symbols with these frequencies in the fewest bits, no code longer than 16
// bits and none made of 1 bits only (T.81 K.2). At least one frequency must be non-zero.
HuffmanTable optimalHuffmanTable(const uint64_t frequencies[256]);

} // namespace vtjpeg
#endif
