// Palette entries in effect, setting entries, and lookup tables.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

// Gray levels spread evenly over 0..255, so with 4 bits one step is 17 and entry 14 is 14 * 17 =
// 238.
TEST(PaletteEntries, WithoutAPaletteTheGrayLevelsShow) {
  struct Case {
    int32_t bits;
    uint32_t first;
    std::vector<uint8_t> levels;
  };
  const Case cases[] = {{1, 0, {0, 255}}, {4, 14, {238, 255}}, {8, 127, {127, 128}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    OwnedBitmap bitmap;
    Fill(bitmap, 1, 1, c.bits, {});
    uint8_t quads[8];
    ASSERT_EQ(VtrGetPaletteEntries(bitmap.get(), c.first, 2, quads), VTR_OK);
    // Multiplying a level by 0x010101 puts it into all three channels: 127 becomes 0x7F7F7F.
    EXPECT_EQ(std::vector<uint8_t>(quads, quads + 8),
              Quads({c.levels[0] * 0x010101u, c.levels[1] * 0x010101u}));
  }
}

// Once a palette exists, entries past its end read as black and not as gray levels; entry 1 would
// otherwise be 0x010101.
TEST(PaletteEntries, StoredEntriesAndBlackPastThem) {
  OwnedBitmap bitmap;
  Fill(bitmap, 1, 1, 8, {}, VTR_ORDER_RGB, Quads({0x112233}));
  uint8_t quads[8];
  ASSERT_EQ(VtrGetPaletteEntries(bitmap.get(), 0, 2, quads), VTR_OK);
  EXPECT_EQ(std::vector<uint8_t>(quads, quads + 8), Quads({0x112233, 0}));
}

TEST(PaletteEntries, SettingOnGrayLevelsKeepsTheOtherLevels) {
  OwnedBitmap bitmap;
  Fill(bitmap, 1, 1, 4, {});
  const std::vector<uint8_t> red = Quads({0xFF0000});
  ASSERT_EQ(VtrSetPaletteEntries(bitmap.get(), 3, 1, red.data()), VTR_OK);
  // Writing one entry turns the implied levels into a full 16-entry palette first. Otherwise
  // entries 2 and 4 would lose their gray.
  EXPECT_EQ(bitmap->colorsUsed, 16u);
  uint8_t quads[3 * 4];
  ASSERT_EQ(VtrGetPaletteEntries(bitmap.get(), 2, 3, quads), VTR_OK);
  EXPECT_EQ(std::vector<uint8_t>(quads, quads + 12), Quads({0x222222, 0xFF0000, 0x444444}));
}

TEST(PaletteEntries, SettingPastTheUsedEntriesGrowsTheCount) {
  OwnedBitmap bitmap;
  Fill(bitmap, 1, 1, 8, {}, VTR_ORDER_RGB, Quads({0x010101, 0x020202}));
  const std::vector<uint8_t> two = Quads({0xAA0000, 0x00BB00});
  ASSERT_EQ(VtrSetPaletteEntries(bitmap.get(), 9, 2, two.data()), VTR_OK);
  // The count becomes the first index plus the number written, 9 + 2 = 11, and the skipped entries
  // 2 to 8 are black.
  EXPECT_EQ(bitmap->colorsUsed, 11u);
  uint8_t quads[4];
  ASSERT_EQ(VtrGetPaletteEntries(bitmap.get(), 10, 1, quads), VTR_OK);
  // Byte 1 of an entry is green.
  EXPECT_EQ(quads[1], 0xBB);
  ASSERT_EQ(VtrGetPaletteEntries(bitmap.get(), 5, 1, quads), VTR_OK);
  EXPECT_EQ(std::vector<uint8_t>(quads, quads + 4), Quads({0}));
}

TEST(PaletteEntries, RefusesRangesAndDepthsWithoutPalette) {
  OwnedBitmap indexed, colour;
  Fill(indexed, 1, 1, 4, {});
  Fill(colour, 1, 1, 24, {});
  // Room for 17 entries, so even the oversized request points at enough memory.
  uint8_t quads[17 * 4] = {};
  EXPECT_EQ(VtrGetPaletteEntries(indexed.get(), 0, 17, quads), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrGetPaletteEntries(indexed.get(), 16, 1, quads), VTR_ERROR_RANGE);
  // In 32 bits 15 + UINT32_MAX wraps to 14, which would pass a check of the plain sum against 16.
  EXPECT_EQ(VtrSetPaletteEntries(indexed.get(), 15, UINT32_MAX, quads), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrGetPaletteEntries(colour.get(), 0, 1, quads), VTR_ERROR_DEPTH);
  EXPECT_EQ(VtrSetPaletteEntries(indexed.get(), 0, 1, nullptr), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(indexed->colorsUsed, 0u) << "refused calls change nothing";
}

TEST(LookupTable, IsCopiedFlaggedAndRemoved) {
  OwnedBitmap wide, narrow;
  Fill(wide, 1, 1, 12, {});
  Fill(narrow, 1, 1, 8, {});
  std::vector<uint8_t> table = Quads({0x000000, 0x7F7F7F, 0xFFFFFF});
  ASSERT_EQ(VtrSetLookupTable(wide.get(), table.data(), 3), VTR_OK);
  // Changes the caller's table after the call; the bitmap's own copy must still start with 0.
  table[0] = 9;
  EXPECT_EQ(wide->lut[0], 0);
  EXPECT_EQ(wide->lutLength, 3u);
  EXPECT_EQ(wide->flags & VTR_BITMAP_LUT, VTR_BITMAP_LUT);
  // A null table with a count of zero is the way to remove it.
  ASSERT_EQ(VtrSetLookupTable(wide.get(), nullptr, 0), VTR_OK);
  EXPECT_EQ(wide->lut, nullptr);
  EXPECT_EQ(wide->flags & VTR_BITMAP_LUT, 0u);
  // A table with a count of zero is an error, so it cannot be mistaken for a removal.
  EXPECT_EQ(VtrSetLookupTable(wide.get(), table.data(), 0), VTR_ERROR_ARGUMENT);
  // One entry more than 16-bit values can index. The vector holds only three entries, so the count
  // must be refused before anything is read.
  EXPECT_EQ(VtrSetLookupTable(wide.get(), table.data(), 65537), VTR_ERROR_ARGUMENT);
  // Lookup tables belong to the sample depths; an 8-bit bitmap has a palette instead.
  EXPECT_EQ(VtrSetLookupTable(narrow.get(), table.data(), 3), VTR_ERROR_DEPTH);
}

} // namespace
