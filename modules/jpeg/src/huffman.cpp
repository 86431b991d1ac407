#include "huffman.h"

#include <algorithm>
#include <iterator>

namespace vtjpeg {

bool HuffmanDecoder::build(const HuffmanTable &table) {
  std::copy(table.symbols, table.symbols + table.total, symbols_);
  std::fill(std::begin(fast_), std::end(fast_), 0);
  int32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    int count = table.counts[length - 1];
    if (code + count > (int32_t{1} << length)) {
      return false;
    }
    offset_[length] = index - code;
    for (int i = 0; i < count; ++i, ++code, ++index) {
      if (length <= kFastBits) {
        int shift = kFastBits - length;
        uint16_t entry = static_cast<uint16_t>(length << 8 | symbols_[index]);
        std::fill(fast_ + (code << shift), fast_ + ((code + 1) << shift), entry);
      }
    }
    maxCode_[length] = count > 0 ? code - 1 : -1;
    code <<= 1;
  }
  return true;
}

HuffmanCode huffmanCode(const HuffmanTable &table) {
  HuffmanCode result;
  uint32_t code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < table.counts[length - 1]; ++i, ++index, ++code) {
      result.code[table.symbols[index]] = static_cast<uint16_t>(code);
      result.length[table.symbols[index]] = static_cast<uint8_t>(length);
    }
    code <<= 1;
  }
  return result;
}

HuffmanTable optimalHuffmanTable(const uint64_t frequencies[256]) {
  // Symbol 256 is reserved with the lowest frequency, so that it takes the longest code and the
  // all-1 code word of that length is never handed to a real symbol (K.2).
  constexpr int kSymbols = 257;
  uint64_t frequency[kSymbols];
  std::copy(frequencies, frequencies + 256, frequency);
  frequency[256] = 1;
  int codeSize[kSymbols] = {};
  int others[kSymbols];
  std::fill(std::begin(others), std::end(others), -1);

  // Figure K.1: merge the two least frequent trees until one is left; ties go to the larger
  // symbol, which keeps the reserved symbol deepest.
  for (;;) {
    int v1 = -1;
    for (int i = 0; i < kSymbols; ++i) {
      if (frequency[i] != 0 && (v1 < 0 || frequency[i] <= frequency[v1])) {
        v1 = i;
      }
    }
    int v2 = -1;
    for (int i = 0; i < kSymbols; ++i) {
      if (i != v1 && frequency[i] != 0 && (v2 < 0 || frequency[i] <= frequency[v2])) {
        v2 = i;
      }
    }
    if (v2 < 0) {
      break;
    }
    frequency[v1] += frequency[v2];
    frequency[v2] = 0;
    for (++codeSize[v1]; others[v1] >= 0; ++codeSize[v1]) {
      v1 = others[v1];
    }
    others[v1] = v2;
    for (++codeSize[v2]; others[v2] >= 0; ++codeSize[v2]) {
      v2 = others[v2];
    }
  }

  // Figure K.2 and K.3: count the codes of each length, then move codes longer than 16 bits up.
  int bits[kSymbols + 1] = {};
  for (int i = 0; i < kSymbols; ++i) {
    ++bits[codeSize[i]];
  }
  bits[0] = 0;
  for (int i = kSymbols; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) {
        --j;
      }
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  int longest = 16;
  while (bits[longest] == 0) {
    --longest;
  }
  --bits[longest]; // the reserved symbol's code

  // Figure K.4: symbols in order of their code sizes.
  HuffmanTable table;
  for (int length = 1; length <= 16; ++length) {
    table.counts[length - 1] = static_cast<uint8_t>(bits[length]);
  }
  for (int size = 1; size <= kSymbols; ++size) {
    for (int symbol = 0; symbol < 256; ++symbol) {
      if (codeSize[symbol] == size) {
        table.symbols[table.total++] = static_cast<uint8_t>(symbol);
      }
    }
  }
  return table;
}

} // namespace vtjpeg
