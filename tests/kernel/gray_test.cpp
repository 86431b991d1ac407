// Grayscale conversion and classification.
#include "kernel_fixture.h"

#include <cmath>
#include <functional>

using namespace kernel_test;

namespace {

// An 8-bit result holds what would be displayed: colours are weighted, palette entries are looked
// up, and small gray depths are stretched to 0..255. For pure red, (299 * 255 + 500) / 1000 gives
// 76. A 4-bit level is multiplied by 17, so 8 becomes 136.
TEST(ConvertToGray, EightBitsShowWhatThePixelsShow) {
  struct Case {
    const char *what;
    int32_t bits;
    std::vector<uint8_t> row;
    std::vector<uint8_t> palette;
    // With -1 the valid bits reach up to the top of the depth, which is why the 12-bit case drops
    // four bits without setting it.
    int32_t highBit;
    std::vector<uint8_t> expected;
  };
  // clang-format off
  const Case cases[] = {
      // (299 R + 587 G + 114 B + 500) / 1000
      {"BGR colour", 24, {0, 0, 255, 0, 255, 0, 255, 0, 0}, {}, -1, {76, 150, 29}},
      {"palette colours", 8, {0, 1, 2}, Quads({0xFFFFFF, 0x808080, 0x0000FF}), -1, {255, 128, 29}},
      {"4-bit gray levels", 4, {0x0F, 0x80}, {}, -1, {0, 255, 136}},
      {"1-bit gray levels", 1, {0x40}, {}, -1, {0, 255, 0}},
      {"16-bit, 12 valid bits: top 8 of them", 16, Words({0xFFF, 0x800, 0xF00F}), {}, 11,
       {255, 128, 0}},
      {"12-bit", 12, Words({0xFFF, 0x010, 0x7FF}), {}, -1, {255, 1, 127}},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap source, gray;
    Fill(source, 3, 1, c.bits, {c.row}, VTR_ORDER_BGR, c.palette);
    // Has to follow Fill, which allocates the record and takes no valid range. With 11 here,
    // 0xF00F loses the bits above bit 11 and leaves 0x00F, which shifts down to 0.
    source->highBit = c.highBit;
    ASSERT_EQ(VtrConvertToGray(gray.get(), source.get(), 8), VTR_OK);
    EXPECT_EQ(gray->bitsPerPixel, 8);
    EXPECT_EQ(gray->colorsUsed, 0u) << "gray levels need no palette";
    EXPECT_EQ(RowBytes(gray.get(), 0, 3), c.expected);
  }
}

// The count of valid bits, high bit minus low bit plus one, decides the result. If it fits the
// target, the values are only moved down to bit 0; otherwise low bits are dropped until it fits.
// For bits 4 to 15 of 0x1235 that is 12 bits, giving 0x123; a full 16-bit 0x1234 going into 12
// bits also gives 0x123.
TEST(ConvertToGray, WideTargetsKeepStoredValuesThatFit) {
  struct Case {
    const char *what;
    // A low bit of -1 counts as bit 0, and a high bit of -1 as the top bit of the depth.
    int32_t fromBits, lowBit, highBit, toBits;
    std::vector<uint32_t> words;
    std::vector<uint32_t> expected;
    int32_t expectedHigh;
  };
  // clang-format off
  const Case cases[] = {
      {"12 valid bits into 16", 16, -1, 11, 16, {0x0FFF, 0xF123}, {0x0FFF, 0x0123}, 11},
      {"valid bits moved down to bit 0", 16, 4, 15, 16, {0xFFF0, 0x1235}, {0x0FFF, 0x0123}, 11},
      {"12-bit into 16", 12, -1, -1, 16, {0x0ABC, 0x0001}, {0x0ABC, 0x0001}, 11},
      {"16 valid bits into 12 drop the low 4", 16, -1, -1, 12, {0xFFFF, 0x1234}, {0x0FFF, 0x0123},
       11},
      {"10 valid bits into 12", 16, -1, 9, 12, {0x03FF, 0x0200}, {0x03FF, 0x0200}, 9},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap source, gray;
    std::vector<uint8_t> row;
    // Words takes a braced list and cannot accept this vector, so the little-endian bytes are
    // built here.
    for (uint32_t w : c.words)
      row.insert(row.end(), {uint8_t(w), uint8_t(w >> 8)});
    Fill(source, 2, 1, c.fromBits, {row});
    source->lowBit = c.lowBit;
    source->highBit = c.highBit;
    ASSERT_EQ(VtrConvertToGray(gray.get(), source.get(), c.toBits), VTR_OK);
    EXPECT_EQ(gray->bitsPerPixel, c.toBits);
    EXPECT_EQ(gray->colorOrder, VTR_ORDER_GRAY16);
    EXPECT_EQ(gray->lowBit, 0);
    // The high bit describes the values, not the target depth: ten valid bits stored in 12 still
    // report 9, and the values are not stretched.
    EXPECT_EQ(gray->highBit, c.expectedHigh);
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(Word(Row(gray.get(), 0) + 2 * i), c.expected[i]) << i;
  }
}

TEST(ConvertToGray, ThirtyTwoBitGrayKeepsItsTopSixteenValidBits) {
  OwnedBitmap source, gray;
  // 20 valid bits: 0xABCDE and 0x00010 become 0xABCD and 0x0001.
  Fill(source, 2, 1, 32, {{0xDE, 0xBC, 0x0A, 0xF0, 0x10, 0, 0, 0}}, VTR_ORDER_GRAY32);
  // Bytes DE BC 0A F0 read as 0xF00ABCDE. Bits above 19 are ignored, which leaves 0xABCDE, and
  // dropping its low four bits gives 0xABCD.
  source->highBit = 19;
  ASSERT_EQ(VtrConvertToGray(gray.get(), source.get(), 16), VTR_OK);
  EXPECT_EQ(gray->highBit, 15);
  EXPECT_EQ(RowBytes(gray.get(), 0, 4), Words({0xABCD, 0x0001}));
  OwnedBitmap resized;
  // This depth can be converted and classified, but resizing refuses it.
  EXPECT_EQ(VtrBitmapResize(resized.get(), source.get(), 1, 1), VTR_ERROR_DEPTH);
  int32_t kind = -1;
  // The gray colour order sets this bitmap apart from 32-bit colour, which classifies as not gray.
  ASSERT_EQ(VtrClassifyGray(source.get(), &kind), VTR_OK);
  EXPECT_EQ(kind, VTR_GRAY_RISING);
}

// The gray weights add up to 1000, so equal channels give their own value back. White stays 255
// rather than becoming 65535, and the high bit of 7 tells readers which scale applies.
TEST(ConvertToGray, EightBitLevelsIntoSixteenBitsStayEightBitValues) {
  OwnedBitmap source, gray;
  Fill(source, 3, 1, 24, {{255, 255, 255, 0, 0, 0, 10, 10, 10}});
  ASSERT_EQ(VtrConvertToGray(gray.get(), source.get(), 16), VTR_OK);
  EXPECT_EQ(gray->highBit, 7);
  EXPECT_EQ(RowBytes(gray.get(), 0, 6), Words({255, 0, 10}));
}

// One source goes through three conversions, with only its high bit changed in between. Values
// that are kept carry the signed flag, the table and the range along; shifted values keep only the
// flag; display levels drop the flag and have the table applied.
TEST(ConvertToGray, SignedFlagTableAndRangeFollowTheValues) {
  OwnedBitmap source;
  Fill(source, 2, 1, 16, {Words({0x0800, 0x0FFF})});
  source->highBit = 11;
  source->flags |= VTR_BITMAP_SIGNED;
  source->maxValue = 4000;
  const std::vector<uint8_t> ramp = Quads({0x000000, 0xFFFFFF});
  ASSERT_EQ(VtrSetLookupTable(source.get(), ramp.data(), 2), VTR_OK);

  OwnedBitmap kept;
  ASSERT_EQ(VtrConvertToGray(kept.get(), source.get(), 16), VTR_OK);
  EXPECT_EQ(kept->flags & (VTR_BITMAP_SIGNED | VTR_BITMAP_LUT), VTR_BITMAP_SIGNED | VTR_BITMAP_LUT);
  ASSERT_NE(kept->lut, nullptr);
  // The table has to be a copy, since the two records are released independently.
  EXPECT_NE(kept->lut, source->lut);
  EXPECT_EQ(kept->maxValue, 4000);

  // Now 16 bits count as valid, so fitting them into 12 shifts the values down by four. A table
  // indexed by the old values, and a maximum given in them, would then be wrong.
  source->highBit = 15;
  OwnedBitmap shifted;
  ASSERT_EQ(VtrConvertToGray(shifted.get(), source.get(), 12), VTR_OK);
  EXPECT_EQ(shifted->flags & VTR_BITMAP_SIGNED, VTR_BITMAP_SIGNED) << "offset-binary survives";
  EXPECT_EQ(shifted->flags & VTR_BITMAP_LUT, 0u) << "the table no longer fits the values";
  EXPECT_EQ(shifted->lut, nullptr);
  EXPECT_EQ(shifted->maxValue, 0);

  OwnedBitmap display;
  // Back to 12 valid bits, so the samples are again 0x0800 and 0x0FFF.
  source->highBit = 11;
  ASSERT_EQ(VtrConvertToGray(display.get(), source.get(), 8), VTR_OK);
  EXPECT_EQ(display->flags & VTR_BITMAP_SIGNED, 0u);
  // Without the table the first sample would show as 0x0800 >> 4 = 128, so 255 proves that the
  // lookup took place.
  EXPECT_EQ(RowBytes(display.get(), 0, 2), (std::vector<uint8_t>{255, 255}))
      << "values past the table take its last entry";
}

// Source and target are the same record. The refused calls come first and must leave the pixel
// alone, because the last conversion still needs the green value: (587 * 255 + 500) / 1000 = 150.
TEST(ConvertToGray, RefusesOtherDepthsAndWorksInPlace) {
  OwnedBitmap bitmap;
  Fill(bitmap, 1, 1, 24, {{0, 255, 0}});
  EXPECT_EQ(VtrConvertToGray(bitmap.get(), bitmap.get(), 10), VTR_ERROR_DEPTH);
  EXPECT_EQ(VtrConvertToGray(bitmap.get(), bitmap.get(), 24), VTR_ERROR_DEPTH);
  ASSERT_EQ(VtrConvertToGray(bitmap.get(), bitmap.get(), 8), VTR_OK);
  EXPECT_EQ(Row(bitmap.get(), 0)[0], 150);
}

// Builds n entries with equal blue, green and red taken from level(i), and a zero fourth byte. The
// level is cut to eight bits, so a function that leaves 0..255 would wrap around instead of being
// clamped.
std::vector<uint8_t> GrayTable(uint32_t n, const std::function<uint32_t(uint32_t)> &level) {
  std::vector<uint8_t> quads;
  for (uint32_t i = 0; i < n; ++i) {
    const auto v = static_cast<uint8_t>(level(i));
    quads.insert(quads.end(), {v, v, v, 0});
  }
  return quads;
}

// A straight ramp counts as rising or falling even with flat ends. Bends, reversals and tables
// without a direction are nonlinear, and one entry with unequal channels makes the whole table not
// gray.
TEST(ClassifyGray, TablesOfEveryKind) {
  // The window palette an 8-bit load builds: black up to 100, white from 150, linear between.
  auto window = [](uint32_t i) { return i < 100 ? 0 : i >= 150 ? 255 : (i - 100) * 255 / 50; };
  auto inverted = [&](uint32_t i) { return 255 - window(i); };
  auto identity = [](uint32_t i) { return i; };
  auto falling = [](uint32_t i) { return 255 - i; };
  // Entry 128 is 64 where a straight ramp has 128, so the curve bends far more than rounding could
  // explain.
  auto gamma = [](uint32_t i) { return i * i / 255; };
  // Both ends are black and the middle reaches 254, so neither direction holds over the whole
  // table.
  auto peak = [](uint32_t i) { return i < 128 ? 2 * i : 2 * (255 - i); };
  struct Case {
    const char *what;
    int32_t bits;
    std::vector<uint8_t> table;
    int32_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {"identity ramp", 8, GrayTable(256, identity), VTR_GRAY_RISING},
      {"window ramp", 8, GrayTable(256, window), VTR_GRAY_RISING},
      {"inverted ramp", 8, GrayTable(256, falling), VTR_GRAY_FALLING},
      {"inverted window", 8, GrayTable(256, inverted), VTR_GRAY_FALLING},
      {"gamma curve", 8, GrayTable(256, gamma), VTR_GRAY_NONLINEAR},
      {"rises then falls", 8, GrayTable(256, peak), VTR_GRAY_NONLINEAR},
      {"constant", 8, GrayTable(16, [](uint32_t) { return 90u; }), VTR_GRAY_NONLINEAR},
      {"single entry", 8, Quads({0x404040}), VTR_GRAY_NONLINEAR},
      {"one coloured entry", 8, Quads({0x000000, 0x808081, 0xFFFFFF}), VTR_GRAY_NONE},
      {"black and white", 1, Quads({0x000000, 0xFFFFFF}), VTR_GRAY_RISING},
      {"white and black", 1, Quads({0xFFFFFF, 0x000000}), VTR_GRAY_FALLING},
      {"no palette", 4, {}, VTR_GRAY_RISING},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap bitmap;
    // No row bytes are passed, because the kind comes from the table and not from the pixels.
    Fill(bitmap, 1, 1, c.bits, {}, VTR_ORDER_RGB, c.table);
    int32_t kind = -1;
    ASSERT_EQ(VtrClassifyGray(bitmap.get(), &kind), VTR_OK);
    EXPECT_EQ(kind, c.expected);
  }
}

TEST(ClassifyGray, SampleBitmapsByTheirLookupTable) {
  OwnedBitmap wide;
  Fill(wide, 1, 1, 16, {});
  int32_t kind = -1;
  ASSERT_EQ(VtrClassifyGray(wide.get(), &kind), VTR_OK);
  EXPECT_EQ(kind, VTR_GRAY_RISING);
  // A 4096-entry falling window: many entries per level.
  const std::vector<uint8_t> falling = GrayTable(4096, [](uint32_t i) {
    // The slope spreads 255 levels over 2000 entries, about eight entries per level. These
    // repeated values must still count as one straight fall and not as a curve.
    return i < 1000 ? 255 : i >= 3000 ? 0 : 255 - (i - 1000) * 255 / 2000;
  });
  ASSERT_EQ(VtrSetLookupTable(wide.get(), falling.data(), 4096), VTR_OK);
  ASSERT_EQ(VtrClassifyGray(wide.get(), &kind), VTR_OK);
  EXPECT_EQ(kind, VTR_GRAY_FALLING);
  const std::vector<uint8_t> sigmoid = GrayTable(4096, [](uint32_t i) {
    // Subtracting from 2048.0 keeps the arithmetic in floating point; with an unsigned operand on
    // both sides, entries above 2048 would wrap instead of going negative.
    return static_cast<uint32_t>(255.0 / (1.0 + std::exp((2048.0 - i) / 300.0)));
  });
  // Setting a table again replaces the falling one.
  ASSERT_EQ(VtrSetLookupTable(wide.get(), sigmoid.data(), 4096), VTR_OK);
  ASSERT_EQ(VtrClassifyGray(wide.get(), &kind), VTR_OK);
  EXPECT_EQ(kind, VTR_GRAY_NONLINEAR);
  wide->flags &= ~VTR_BITMAP_LUT; // a table not in use does not count
  // The table is still attached here and only its flag is cleared, so the plain sample values
  // decide and they rise.
  ASSERT_EQ(VtrClassifyGray(wide.get(), &kind), VTR_OK);
  EXPECT_EQ(kind, VTR_GRAY_RISING);

  // Fill uses its default RGB order, so 32 bits means colour here and not 32-bit gray.
  for (int32_t bits : {24, 32, 48}) {
    OwnedBitmap colour;
    Fill(colour, 1, 1, bits, {});
    ASSERT_EQ(VtrClassifyGray(colour.get(), &kind), VTR_OK);
    EXPECT_EQ(kind, VTR_GRAY_NONE) << bits;
  }
  EXPECT_EQ(VtrClassifyGray(wide.get(), nullptr), VTR_ERROR_ARGUMENT);
}

} // namespace
