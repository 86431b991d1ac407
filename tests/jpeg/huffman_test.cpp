// Huffman tables made to measure: lengths limited to 16 bits even where the frequencies ask for
// far longer codes, never the all-1 code word, and every code read back as its symbol.
#include <gtest/gtest.h>

#include <vector>

#include "bit_reader.h"
#include "bit_writer.h"
#include "huffman.h"

namespace vtjpeg {
namespace {

// Codes every symbol with a non-zero frequency once, then reads them all back.
void expectRoundTrip(const uint64_t frequencies[256]) {
  HuffmanTable table = optimalHuffmanTable(frequencies);
  HuffmanCode code = huffmanCode(table);
  uint64_t kraft = 0; // sum of 2^(16 - length): below 2^16 when no code is all 1 bits
  std::vector<int> symbols;
  for (int s = 0; s < 256; ++s) {
    if (frequencies[s] != 0) {
      ASSERT_GE(code.length[s], 1) << s;
      ASSERT_LE(code.length[s], 16) << s;
      kraft += uint64_t{1} << (16 - code.length[s]);
      symbols.push_back(s);
    }
  }
  EXPECT_LT(kraft, uint64_t{1} << 16);

  std::vector<uint8_t> bytes;
  BitWriter writer(bytes);
  for (int s : symbols) {
    writer.put(code.code[s], code.length[s]);
  }
  writer.flush();
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  HuffmanDecoder decoder;
  ASSERT_TRUE(decoder.build(table));
  BitReader reader(bytes.data(), bytes.size(), 0);
  for (int s : symbols) {
    EXPECT_EQ(decoder.decode(reader), s);
  }
  EXPECT_FALSE(reader.overrun());
  EXPECT_EQ(reader.finishSegment(false), 0xD9);
}

TEST(Huffman, FibonacciFrequenciesStayWithinSixteenBits) {
  uint64_t frequencies[256] = {};
  uint64_t a = 1, b = 1;
  for (int s = 0; s < 40; ++s) { // unlimited, the rarest of these would need 39-bit codes
    frequencies[s * 3] = a;
    uint64_t next = a + b;
    a = b;
    b = next;
  }
  expectRoundTrip(frequencies);
}

TEST(Huffman, EverySymbolAndASingleSymbol) {
  uint64_t all[256];
  for (int s = 0; s < 256; ++s) {
    all[s] = 1 + static_cast<uint64_t>(s % 7) * 1000;
  }
  expectRoundTrip(all);
  uint64_t one[256] = {};
  one[5] = 1000000;
  expectRoundTrip(one);
}

TEST(Huffman, OversubscribedLengthsAreRejected) {
  HuffmanTable table;
  table.counts[0] = 3; // three codes of one bit
  table.total = 3;
  HuffmanDecoder decoder;
  EXPECT_FALSE(decoder.build(table));
  table.counts[0] = 1;
  table.counts[1] = 3; // 0, 10, 11 and one more of two bits
  table.total = 4;
  EXPECT_FALSE(decoder.build(table));
}

} // namespace
} // namespace vtjpeg
