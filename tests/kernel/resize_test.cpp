// Resampling on tiny images whose results can be worked out by hand.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

// Runs one row of 8-bit pixels through a resize that leaves the height at 1, so only the
// horizontal filter is at work. If the resize leaves no pixels, the helper returns an empty
// vector, and the caller then sees a mismatch instead of a null read. The check here is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> ResizeRow(std::vector<uint8_t> row, int32_t width) {
  OwnedBitmap source, target;
  Fill(source, static_cast<int32_t>(row.size()), 1, 8, {row});
  EXPECT_EQ(VtrBitmapResize(target.get(), source.get(), width, 1), VTR_OK);
  return target->pixels ? RowBytes(target.get(), 0, static_cast<size_t>(width))
                        : std::vector<uint8_t>{};
}

TEST(Resize, OneAxisByHand) {
  // When shrinking, a source pixel counts by how much of it the target pixel covers. From 3 to 2,
  // each target spans 1.5 sources, so the first is (0 * 1 + 90 * 0.5) / 1.5 = 30. When growing,
  // target centres are mapped onto the source: from 2 to 4 they fall at -0.25, 0.25, 0.75 and
  // 1.25, and those outside the centres take the edge value, which gives 0, 25, 75, 100.
  struct Case {
    const char *what;
    std::vector<uint8_t> row;
    int32_t width;
    std::vector<uint8_t> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"halving averages pairs, rounding half up", {10, 20, 30, 41}, 2, {15, 36}},
      {"3 to 2 weighs by coverage", {0, 90, 180}, 2, {30, 150}},
      {"to 1 is the mean", {0, 90, 180}, 1, {90}},
      {"doubling interpolates between centres", {0, 100}, 4, {0, 25, 75, 100}},
      {"2 to 3", {0, 120}, 3, {0, 60, 120}},
      {"1 to 3 repeats", {42}, 3, {42, 42, 42}},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResizeRow(c.row, c.width), c.expected);
  }
}

TEST(Resize, BothAxesUpAndDown) {
  OwnedBitmap source, up;
  Fill(source, 2, 2, 8, {{0, 100}, {100, 200}});
  ASSERT_EQ(VtrBitmapResize(up.get(), source.get(), 4, 4), VTR_OK);
  // Both axes interpolate independently. The pixel at row 1, column 1 lies a quarter of the way
  // along each axis, so it gets 25 from the columns and 25 from the rows, 50 in all.
  const std::vector<std::vector<uint8_t>> expected = {
      {0, 25, 75, 100}, {25, 50, 100, 125}, {75, 100, 150, 175}, {100, 125, 175, 200}};
  for (int32_t y = 0; y < 4; ++y)
    EXPECT_EQ(RowBytes(up.get(), y, 4), expected[y]) << y;

  OwnedBitmap down;
  ASSERT_EQ(VtrBitmapResize(down.get(), up.get(), 2, 2), VTR_OK);
  // Shrinking averages 2 by 2 blocks and does not undo the enlargement: the first block is 0, 25,
  // 25, 50, whose mean is 25 and not the 0 it grew from.
  EXPECT_EQ(RowBytes(down.get(), 0, 2), (std::vector<uint8_t>{25, 100}));
  EXPECT_EQ(RowBytes(down.get(), 1, 2), (std::vector<uint8_t>{100, 175}));
}

TEST(Resize, ColourChannelsAreResampledApart) {
  OwnedBitmap source, target;
  Fill(source, 2, 2, 24, {{0, 10, 200, 2, 20, 100}, {4, 30, 0, 6, 40, 100}}, VTR_ORDER_BGR);
  ASSERT_EQ(VtrBitmapResize(target.get(), source.get(), 1, 1), VTR_OK);
  // Each byte position is averaged over the four pixels on its own: 0, 2, 4, 6 give 3, then 10,
  // 20, 30, 40 give 25, and 200, 100, 0, 100 give 100.
  EXPECT_EQ(RowBytes(target.get(), 0, 3), (std::vector<uint8_t>{3, 25, 100}));
  EXPECT_EQ(target->colorOrder, VTR_ORDER_BGR);
}

TEST(Resize, SamplesUseTheirValidBitsOnly) {
  OwnedBitmap source, target;
  Fill(source, 2, 1, 16, {Words({0xF000 | 100, 0x0000 | 201})});
  source->highBit = 11;
  source->flags |= VTR_BITMAP_SIGNED;
  ASSERT_EQ(VtrBitmapResize(target.get(), source.get(), 1, 1), VTR_OK);
  // The mean of 100 and 201 is 150.5, rounded up to 151. Had the 0xF000 of the first word been
  // counted, the result would be far larger.
  EXPECT_EQ(Word(Row(target.get(), 0)), 151u) << "bits above the high bit do not take part";
  EXPECT_EQ(target->highBit, 11);
  EXPECT_EQ(target->flags & VTR_BITMAP_SIGNED, VTR_BITMAP_SIGNED);
}

TEST(Resize, IndexesTakeTheNearestPixel) {
  OwnedBitmap palette, shrunk;
  Fill(palette, 4, 1, 8, {{1, 2, 3, 4}}, VTR_ORDER_RGB,
       Quads({0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}));
  ASSERT_EQ(VtrBitmapResize(shrunk.get(), palette.get(), 2, 1), VTR_OK);
  // Averaging indexes would name unrelated palette entries, so whole pixels are picked. Each
  // target centre falls midway between two sources here, and the right one is taken: 2 out of 1, 2
  // and 4 out of 3, 4.
  EXPECT_EQ(RowBytes(shrunk.get(), 0, 2), (std::vector<uint8_t>{2, 4}));
  EXPECT_EQ(shrunk->colorsUsed, 5u);

  OwnedBitmap bits, grown;
  Fill(bits, 2, 1, 1, {{0x80}});
  ASSERT_EQ(VtrBitmapResize(grown.get(), bits.get(), 4, 1), VTR_OK);
  // The two pixels 1, 0 become 1, 1, 0, 0. The mask keeps just those four bits, as the rest of the
  // byte lies past the width.
  EXPECT_EQ(Row(grown.get(), 0)[0] & 0xF0, 0xC0);
}

TEST(Resize, SameSizeIsACopyAndANewSizeLeavesPlanesBehind) {
  OwnedBitmap source, same, other;
  Fill(source, 2, 2, 8, {{1, 2}, {3, 4}});
  struct_VANTRO_OverlayAttributes plane{};
  plane.size = VTR_OVERLAY_RECORD_SIZE;
  // The plane has the bitmap's own geometry, so it still fits after a copy at the same size but
  // not after a change of size.
  plane.rows = plane.columns = 2;
  ASSERT_EQ(VtrSetOverlayAttributes(source.get(), 0, &plane), VTR_OK);
  ASSERT_EQ(VtrBitmapResize(same.get(), source.get(), 2, 2), VTR_OK);
  EXPECT_EQ(RowBytes(same.get(), 1, 2), (std::vector<uint8_t>{3, 4}));
  EXPECT_NE(same->overlays, nullptr);
  ASSERT_EQ(VtrBitmapResize(other.get(), source.get(), 1, 1), VTR_OK);
  EXPECT_EQ(other->overlays, nullptr);
}

TEST(Resize, InPlaceAndRefusals) {
  OwnedBitmap bitmap, empty;
  Fill(bitmap, 2, 1, 8, {{0, 100}});
  // Source and target are one object here, so the old row has to stay readable until the new one
  // has been computed.
  ASSERT_EQ(VtrBitmapResize(bitmap.get(), bitmap.get(), 4, 1), VTR_OK);
  EXPECT_EQ(RowBytes(bitmap.get(), 0, 4), (std::vector<uint8_t>{0, 25, 75, 100}));
  EXPECT_EQ(VtrBitmapResize(bitmap.get(), bitmap.get(), 0, 1), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrBitmapResize(bitmap.get(), bitmap.get(), 1, -5), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrBitmapResize(bitmap.get(), empty.get(), 1, 1), VTR_ERROR_NO_PIXELS);
  // The width is still the 4 set by the successful resize above, although three calls with other
  // sizes came after it.
  EXPECT_EQ(bitmap->width, 4) << "a refused resize leaves the target alone";
}

} // namespace
