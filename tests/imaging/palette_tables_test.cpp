// Palette tables: segmented expansion and the two layouts of 8-bit entries.
#include <gtest/gtest.h>

#include "imaging/palette_tables.h"
#include "imaging_test_util.h"

using namespace imagingtest;
using vtdic::imaging::DecodeSegmentedPaletteColorLUTData;

namespace {

// One row for Expand: the words go in as segment data, entries is the size of the output table,
// and result is the expected return code. A row with result 0 and an empty table is not compared
// as a whole; the 65536-entry row uses this and is checked at chosen entries instead.
struct SegmentCase {
  const char *what;
  std::vector<uint16_t> words;
  uint32_t entries;
  uint16_t result;
  std::vector<uint16_t> table; // when the result is 0
};

// Opcode 0 is followed by a count and that many values, opcode 1 by a length and an end value,
// opcode 2 by a segment count and a byte offset, low word first. In the first row {0, 1, 0} writes
// 0, then {1, 4, 100} takes four equal steps from that last value: 25, 50, 75, 100.
const SegmentCase kSegments[] = {
    {"discrete then linear", {0, 1, 0, 1, 4, 100}, 5, 0, {0, 25, 50, 75, 100}},
    {"linear down", {0, 1, 100, 1, 2, 0}, 3, 0, {100, 50, 0}},
    {"linear of length 0 writes nothing", {0, 1, 7, 1, 0, 9, 0, 1, 8}, 2, 0, {7, 8}},
    {"output stops at the entry count", {0, 4, 1, 2, 3, 4}, 2, 0, {1, 2}},
    {"entries the segments miss stay 0", {0, 2, 5, 6}, 4, 0, {5, 6, 0, 0}},
    {"long linear segment without overflow", {0, 1, 0, 1, 65535, 65535}, 65536, 0, {}},
    {"indirect segments", {0, 2, 10, 20, 2, 1, 0, 0}, 4, 0, {10, 20, 10, 20}},
    {"indirect offset with a high word", {2, 1, 0, 1}, 4, VTDIC_ERR_ARGUMENT, {}},
    {"unknown opcode", {3, 1, 0}, 4, VTDIC_ERR_LUT_STRUCTURE, {}},
    {"indirect inside indirect", {2, 1, 0, 0}, 4, VTDIC_ERR_LUT_STRUCTURE, {}},
    {"discrete past the words", {0, 5, 1, 2}, 4, VTDIC_ERR_ARGUMENT, {}},
    {"linear without its value", {0, 1, 1, 1, 3}, 4, VTDIC_ERR_ARGUMENT, {}},
    {"opcode without length", {0}, 4, VTDIC_ERR_ARGUMENT, {}},
};

class Segments : public testing::TestWithParam<SegmentCase> {};

TEST_P(Segments, Expand) {
  const SegmentCase &c = GetParam();
  // The filler makes untouched entries visible: the row that expects {5, 6, 0, 0} passes only if
  // the decoder itself clears what the segments miss.
  std::vector<uint16_t> table(c.entries, 0xEEEE);
  ASSERT_EQ(DecodeSegmentedPaletteColorLUTData(c.words.data(), c.words.size(), table.data(),
                                               c.entries),
            c.result);
  if (c.result == VTDIC_OK && !c.table.empty()) {
    EXPECT_EQ(table, c.table);
  }
  // Entry 0 comes from the discrete segment, the other 65535 from the linear one. A product of
  // rise and step reaches 65535 x 65535 = 4294836225, too large for a signed 32-bit integer, so
  // the last entry would show an overflow.
  if (c.entries == 65536 && c.result == VTDIC_OK) {
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 1); // 65535 x 1 / 65535
    EXPECT_EQ(table[65535], 65535);
    EXPECT_EQ(table[32767], 32767);
  }
}

INSTANTIATE_TEST_SUITE_P(Palette, Segments, testing::ValuesIn(kSegments),
                         CaseName<SegmentCase>);

TEST(Palette, IndirectOffsetUsesAll32Bits) {
  // The segments an indirect one points at lie 128 KiB into the data: past the low word.
  const size_t target = 65536;
  std::vector<uint16_t> words(target + 3, 0);
  // 65536 words are 131072 bytes, 0x20000, which splits into low word 0 and high word 2. With the
  // high word dropped the offset would be 0, and the indirect segment would point at itself.
  const uint32_t byteOffset = target * 2;
  words[0] = 2;
  words[1] = 1;
  words[2] = static_cast<uint16_t>(byteOffset & 0xFFFF);
  words[3] = static_cast<uint16_t>(byteOffset >> 16);
  words[target] = 0;
  words[target + 1] = 1;
  words[target + 2] = 4321;
  uint16_t table[1] = {};
  ASSERT_EQ(DecodeSegmentedPaletteColorLUTData(words.data(), words.size(), table, 1), VTDIC_OK);
  EXPECT_EQ(table[0], 4321);
}

TEST(Palette, EightBitTablesInBothLayouts) {
  VDicomDS ds;
  _DICOMELEMENT *packed = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1201),
                                           VTDIC_VR_CODE('O', 'W'), 0, 0);
  // Four bytes for four 8-bit entries means one byte per entry, so each 16-bit word of the value
  // holds two of them.
  const uint8_t bytes[] = {1, 2, 3, 4};
  ds.SetBinaryValue(packed, bytes, sizeof bytes);
  std::vector<uint16_t> table;
  ASSERT_TRUE(vtdic::imaging::ReadPlainTable(ds, packed, 4, 8, table));
  EXPECT_EQ(table, (std::vector<uint16_t>{1, 2, 3, 4}));

  // The same element now holds eight bytes for the same four entries. The length of the value is
  // what tells this layout from the packed one.
  const uint16_t words[] = {0x0101, 0x0202, 0x0303, 0x0404};
  ds.SetBinaryValue(packed, words, sizeof words);
  ASSERT_TRUE(vtdic::imaging::ReadPlainTable(ds, packed, 4, 8, table));
  EXPECT_EQ(table, (std::vector<uint16_t>{1, 2, 3, 4})) << "one entry per word, its low byte";
  ASSERT_TRUE(vtdic::imaging::ReadPlainTable(ds, packed, 4, 16, table));
  EXPECT_EQ(table, (std::vector<uint16_t>{0x0101, 0x0202, 0x0303, 0x0404}));
}

} // namespace
