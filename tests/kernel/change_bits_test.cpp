// Bits-per-pixel changes: palettes given, kept, made exact or uniform; with and without error
// diffusion.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

// Entry 0 is black and entry 1 is white, so a set bit in a 1-bit result shows white. The same
// bytes serve as a palette passed in and as the palette expected back.
const std::vector<uint8_t> kBlackWhite = Quads({0x000000, 0xFFFFFF});

// Unpacks one memory row into one index per pixel. The row number counts from the start of the
// pixel memory, not from the top of the display. Depths other than 1 and 4 are read as one byte
// per pixel, so call it on bitmaps of up to 8 bits only.
std::vector<uint8_t> Indexes(struct_VANTRO_Bitmap *b, int32_t row) {
  std::vector<uint8_t> out;
  for (int32_t x = 0; x < b->width; ++x) {
    const uint8_t *r = Row(b, row);
    switch (b->bitsPerPixel) {
    case 1:
      // The leftmost pixel is the highest bit: 0x80 gives 1 for pixel 0 and 0 for the seven after
      // it.
      out.push_back((r[x / 8] >> (7 - x % 8)) & 1);
      break;
    case 4:
      // Even pixels sit in the high half of the byte: 0xF8 unpacks to 15, then 8.
      out.push_back(x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4);
      break;
    default:
      out.push_back(r[x]);
    }
  }
  return out;
}

TEST(ChangeBits, FloydSteinbergOnKnownInput) {
  // Mid gray 128 onto black and white. Without diffusion every pixel is white (127 from white,
  // 128 from black). With it the first row alternates, and the error carried down flips the
  // second row: wanted 128 + (-127 * 5 + 72 * 3 + 8) / 16 = 102 -> black, then 187 -> white.
  OwnedBitmap gray;
  Fill(gray, 4, 2, 8, {{128, 128, 128, 128}, {128, 128, 128, 128}});
  struct Case {
    int32_t dither;
    std::vector<uint8_t> row0, row1;
  };
  // clang-format off
  const Case cases[] = {{VTR_DITHER_NONE, {1, 1, 1, 1}, {1, 1, 1, 1}},
                        {VTR_DITHER_DIFFUSE, {1, 0, 1, 0}, {0, 1, 0, 1}},
                        {VTR_DITHER_DIFFUSE_PALETTE, {1, 0, 1, 0}, {0, 1, 0, 1}}};
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dither);
    OwnedBitmap bits;
    // Along the first row the error goes right with weight 7/16. Pixel 0 turns white and leaves
    // -127, which pulls pixel 1 down to about 72, black. That lifts pixel 2 to about 160, white,
    // and pixel 3 then falls to about 86, black. With a palette passed in, both diffusing modes
    // must agree.
    ASSERT_EQ(VtrChangeBits(bits.get(), gray.get(), 1, c.dither, kBlackWhite.data(), 2), VTR_OK);
    EXPECT_EQ(bits->colorsUsed, 2u);
    EXPECT_EQ(Indexes(bits.get(), 0), c.row0);
    EXPECT_EQ(Indexes(bits.get(), 1), c.row1);
  }
}

// A pixel whose colour is in the palette leaves an error of zero, so nothing may leak into its
// neighbours. The second row repeats the colours in another order to catch error carried down as
// well as along the row.
TEST(ChangeBits, DiffusionKeepsExactColoursExact) {
  const std::vector<uint8_t> palette = Quads({0x102030, 0xFF0000, 0x00FF00});
  OwnedBitmap colour, indexed;
  Fill(colour, 3, 2, 24,
       {{0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0xFF, 0}, {0xFF, 0, 0, 0x10, 0x20, 0x30, 0xFF, 0, 0}});
  ASSERT_EQ(
      VtrChangeBits(indexed.get(), colour.get(), 8, VTR_DITHER_DIFFUSE_PALETTE, palette.data(), 3),
      VTR_OK);
  // The source bytes are red, green, blue while the palette is stored blue first, so a swapped
  // channel would change these indexes.
  EXPECT_EQ(Indexes(indexed.get(), 0), (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_EQ(Indexes(indexed.get(), 1), (std::vector<uint8_t>{1, 0, 1}));
}

// With no palette passed in, the result depends on the source: its own palette or gray levels are
// carried over when widening, a small set of colours is stored exactly, and otherwise a 1-bit
// target falls back to black and white.
TEST(ChangeBits, PalettesTheKernelChooses) {
  struct Case {
    const char *what;
    int32_t fromBits;
    std::vector<uint8_t> row;
    // Palette of the source bitmap; empty means its values are plain gray levels.
    std::vector<uint8_t> palette;
    int32_t toBits;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> expectedPalette; // first entries
    // Full entry count of the result, which can exceed the entries listed: the widened 4-bit case
    // lists two of its 16.
    uint32_t colors;
  };
  // clang-format off
  const Case cases[] = {
      {"few colours: exactly those, ascending", 24, {0, 0, 255, 255, 0, 0, 0, 0, 255}, {}, 8,
       {0, 1, 0}, Quads({0x0000FF, 0xFF0000}), 2},
      {"1 bit widened: indexes and palette kept", 1, {0x80}, Quads({0xFF0000, 0x0000FF}), 8,
       {1, 0, 0}, Quads({0xFF0000, 0x0000FF}), 2},
      {"4-bit gray levels widened become a palette", 4, {0xF8}, {}, 8, {15, 8, 0},
       Quads({0x000000, 0x111111}), 16},
      {"too many grays for 1 bit: black and white", 8, {0, 100, 200}, {}, 1, {0, 0, 1},
       kBlackWhite, 2},
      {"too many colours for 1 bit: nearest of black and white", 24,
       {250, 250, 0, 0, 0, 250, 250, 0, 250}, {}, 1, {1, 0, 1}, kBlackWhite, 2},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap source, target;
    Fill(source, 3, 1, c.fromBits, {c.row}, VTR_ORDER_RGB, c.palette);
    // In the last case (250, 250, 0) has squared distance 65075 to white and 125000 to black, so
    // it becomes 1. Pure blue 250 is nearer black, 62500 against 130075, and becomes 0.
    ASSERT_EQ(VtrChangeBits(target.get(), source.get(), c.toBits, VTR_DITHER_NONE, nullptr, 0),
              VTR_OK);
    EXPECT_EQ(target->bitsPerPixel, c.toBits);
    EXPECT_EQ(Indexes(target.get(), 0), c.indexes);
    EXPECT_EQ(target->colorsUsed, c.colors);
    EXPECT_EQ(std::vector<uint8_t>(target->palette, target->palette + c.expectedPalette.size()),
              c.expectedPalette);
  }
}

// The row must hold more than 256 different colours, or an exact palette would be possible and the
// uniform one would not be used.
TEST(ChangeBits, UniformPaletteForManyColours) {
  OwnedBitmap colour, indexed;
  ASSERT_EQ(VtrBitmapAllocate(colour.get(), 300, 1, 24, VTR_ORDER_RGB, nullptr, 0, 1), VTR_OK);
  for (int x = 0; x < 300; ++x) {
    uint8_t *p = Row(colour.get(), 0) + 3 * x;
    // Red wraps at 256, but green is then 128 or more where it was 0 to 21 for the same reds, so
    // the 300 pixels still have 300 different colours.
    p[0] = static_cast<uint8_t>(x); // red
    p[1] = static_cast<uint8_t>(x / 2);
    p[2] = 255;
  }
  ASSERT_EQ(VtrChangeBits(indexed.get(), colour.get(), 8, VTR_DITHER_NONE, nullptr, 0), VTR_OK);
  ASSERT_EQ(indexed->colorsUsed, 256u);
  // Entry r << 5 | g << 2 | b has red r * 255 / 7, green g * 255 / 7, blue b * 255 / 3.
  const uint8_t *entry = indexed->palette + ((5 << 5) | (2 << 2) | 3) * 4;
  // The entry looked up is 5 * 32 + 2 * 4 + 3 = 171. Its levels are cut, not rounded: 2 * 255 / 7
  // is 72.86 and is stored as 72. The bytes run blue, green, red, hence the falling subscripts.
  EXPECT_EQ(entry[2], 182);
  EXPECT_EQ(entry[1], 72);
  EXPECT_EQ(entry[0], 255);
  // Pixel 0 is (0, 0, 255): entry 3. Pixel 182 is (182, 91, 255): red level 5 exactly, and green
  // 91 is nearer level 3 (109) than level 2 (72).
  EXPECT_EQ(Row(indexed.get(), 0)[0], 3);
  // Green 91 is 18 away from 109 and 19 away from 72, so this pixel separates choosing the nearest
  // level from cutting down to the lower one. The expected index is 160 + 12 + 3 = 175.
  EXPECT_EQ(Row(indexed.get(), 0)[182], (5 << 5) | (3 << 2) | 3);
}

// The conversions form a chain: the indexed bitmap gives the 24-bit one, which gives the 48-bit
// and 16-bit gray ones, and the 48-bit one gives the 32-bit one. A change to an early step alters
// the expected values of the later ones.
TEST(ChangeBits, ColourAndSampleTargets) {
  OwnedBitmap palette;
  // The indexes are 1 then 0, so the second palette entry must come out first.
  Fill(palette, 2, 1, 8, {{1, 0}}, VTR_ORDER_RGB, Quads({0x102030, 0xA0B0C0}));
  OwnedBitmap bgr;
  // A diffusing mode is accepted for a colour target and leaves the colours exact.
  ASSERT_EQ(VtrChangeBits(bgr.get(), palette.get(), 24, VTR_DITHER_DIFFUSE, nullptr, 0), VTR_OK);
  EXPECT_EQ(bgr->colorOrder, VTR_ORDER_BGR) << "colour from an indexed source is BGR";
  EXPECT_EQ(RowBytes(bgr.get(), 0, 6), (std::vector<uint8_t>{0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10}));

  OwnedBitmap wide;
  ASSERT_EQ(VtrChangeBits(wide.get(), bgr.get(), 48, VTR_DITHER_NONE, nullptr, 0), VTR_OK);
  EXPECT_EQ(wide->colorOrder, VTR_ORDER_BGR);
  EXPECT_EQ(wide->highBit, 7);
  // Samples are widened to 16-bit words without scaling; the high bit of 7 records that only the
  // low eight bits carry a value.
  EXPECT_EQ(RowBytes(wide.get(), 0, 6), Words({0xC0, 0xB0, 0xA0}));

  OwnedBitmap rgba;
  wide->highBit = 11; // treat the words as 12-bit values: 0xC0 >> 4
  ASSERT_EQ(VtrChangeBits(rgba.get(), wide.get(), 32, VTR_DITHER_NONE, nullptr, 0), VTR_OK);
  // The channel order of the source is kept, and the fourth byte of the pixel is written as zero.
  EXPECT_EQ(RowBytes(rgba.get(), 0, 4), (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0}));

  OwnedBitmap gray;
  ASSERT_EQ(VtrChangeBits(gray.get(), bgr.get(), 16, VTR_DITHER_NONE, nullptr, 0), VTR_OK);
  EXPECT_EQ(gray->colorOrder, VTR_ORDER_GRAY16);
  // The first stored pixel is blue 0xC0, green 0xB0, red 0xA0, so the sum is 173540 / 1000 = 173.
  EXPECT_EQ(Word(Row(gray.get(), 0)), (299u * 0xA0 + 587u * 0xB0 + 114u * 0xC0 + 500) / 1000);
}

TEST(ChangeBits, Refusals) {
  OwnedBitmap source, target;
  Fill(source, 2, 1, 24, {{1, 2, 3, 4, 5, 6}});
  // Holds 257 whole entries, one more than 8 bits can index, so the pointer covers the largest
  // count passed below.
  const std::vector<uint8_t> big(257 * 4, 0);
  struct Case {
    const char *what;
    int32_t bits, dither;
    const uint8_t *palette;
    uint32_t colors;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {"depth 2", 2, 0, nullptr, 0, VTR_ERROR_DEPTH},
      {"unknown dither", 8, 5, nullptr, 0, VTR_ERROR_ARGUMENT},
      {"palette dither without palette", 8, VTR_DITHER_DIFFUSE_PALETTE, nullptr, 0,
       VTR_ERROR_ARGUMENT},
      {"257 entries", 8, 0, big.data(), 257, VTR_ERROR_ARGUMENT},
      {"3 entries for 1 bit", 1, 0, big.data(), 3, VTR_ERROR_ARGUMENT},
      {"palette for 24 bits", 24, 0, big.data(), 2, VTR_ERROR_ARGUMENT},
      {"entries without palette", 8, 0, nullptr, 4, VTR_ERROR_ARGUMENT},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The palette cases mark the limits: at most 2 to the power of the depth entries, no palette
    // for a colour target, and no count without a pointer.
    EXPECT_EQ(VtrChangeBits(target.get(), source.get(), c.bits, c.dither, c.palette, c.colors),
              c.expected);
    // The target starts without pixels and is shared by the cases, so a refused call must not
    // leave an allocation behind.
    EXPECT_EQ(target->pixels, nullptr);
  }
}

} // namespace
