// The description of a bitmap and the pixel attributes written from it.
#include <gtest/gtest.h>

#include <vtr/kernel.h>

#include "imaging/set_info_image.h"
#include "imaging_test_util.h"

using namespace imagingtest;
using vtdic::imaging::SetInfoImage;

namespace {

// Reads a root-level element as text. A missing element gives "<absent>", so a test can tell it
// from one that is present but empty. GetConvertValue is not told the buffer size, so use this
// only for values shorter than 4096 characters.
std::string Text(VDicomDS &ds, uint32_t tag) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1);
  char text[4096] = {};
  if (!element)
    return "<absent>";
  ds.GetConvertValue(element, text);
  return text;
}

// Owns a 3 x 2 top-down bitmap for the length of a test and frees it at scope end. The tests
// change record directly to describe signed data or other bit ranges. Those 3 x 2 pixels are
// behind every expected frame size below.
struct Bitmap {
  explicit Bitmap(int32_t bits, int32_t order = VTR_ORDER_RGB, const uint8_t *palette = nullptr,
                  uint32_t colors = 0) {
    VtrBitmapInit(&record);
    VtrBitmapAllocate(&record, 3, 2, bits, order, palette, colors, VTR_VIEW_TOP_DOWN);
  }
  ~Bitmap() { VtrBitmapFree(&record); }
  struct_VANTRO_Bitmap record;
};

TEST(SetInfoImage, SignedWordsWriteSignedRangeAndAWindowOfWidthOne) {
  VDicomDS ds;
  // A rescale intercept and a palette descriptor left from earlier pixels. They would misdescribe
  // the new ones, so the call has to remove them, as the "<absent>" checks at the end confirm.
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "-1024");
  Set(ds, VTDIC_TAG(0x0028, 0x1101), "256\\0\\16");
  Bitmap bitmap(16, VTR_ORDER_GRAY16);
  bitmap.record.flags |= VTR_BITMAP_SIGNED;
  // Bits 0 to 11 are valid, so 12 bits are stored in 16 allocated, and the high bit is 11.
  bitmap.record.lowBit = 0;
  bitmap.record.highBit = 11;
  // A flat image: the difference between largest and smallest value is 0, yet the window width
  // written must be 1.
  bitmap.record.minValue = bitmap.record.maxValue = -20;
  _IMAGEINFO info;
  ASSERT_EQ(SetInfoImage(ds, nullptr, &info, &bitmap.record, VTDIC_PHOTOMETRIC_MONOCHROME2, true, 0),
            VTDIC_OK);
  EXPECT_EQ(info.bitsAllocated, 16);
  EXPECT_EQ(info.bitsStored, 12);
  EXPECT_EQ(info.highBit, 11);
  EXPECT_EQ(info.pixelRepresentation, 1);
  // 3 columns x 2 rows x 2 bytes per sample.
  EXPECT_EQ(info.frameSize, 12u);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), "MONOCHROME2");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0101)), "12");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0106)), "-20");
  // The smallest pixel value takes its VR from the sign of the pixels: SS here, since -20 cannot
  // be held as US.
  EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0106), 1)->vr, VTDIC_VR_CODE('S', 'S'));
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1051)), "1") << "never a width of 0";
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1052)), "<absent>");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1101)), "<absent>");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0006)), "<absent>");
}

TEST(SetInfoImage, PaletteOneBitAndColour) {
  // Each palette entry takes four bytes in the order blue, green, red, unused, so offset 2 is red
  // and offset 0 is blue.
  uint8_t quads[4 * 256] = {};
  quads[4 * 1 + 2] = 0xFF; // entry 1: red
  quads[4 * 2 + 0] = 0x80; // entry 2: half blue
  VDicomDS ds;
  Bitmap palette(8, VTR_ORDER_RGB, quads, 256);
  _IMAGEINFO info;
  ASSERT_EQ(SetInfoImage(ds, nullptr, &info, &palette.record, VTDIC_PHOTOMETRIC_PALETTE_COLOR, true,
                         0),
            VTDIC_OK);
  EXPECT_EQ(info.grayscale, 0);
  // 256 entries, the first one for pixel value 0, 16 bits each.
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1101)), "256\\0\\16");
  std::vector<uint16_t> red(256), blue(256);
  ASSERT_EQ(ds.GetPaletteColorLUTData(red.data(), 256, VTDIC_PALETTE_RED, 0), VTDIC_OK);
  ASSERT_EQ(ds.GetPaletteColorLUTData(blue.data(), 256, VTDIC_PALETTE_BLUE, 0), VTDIC_OK);
  // 8-bit colours are widened by repeating the byte, so 0xFF becomes 0xFFFF and 0x80 becomes
  // 0x8080. Full intensity thus stays full intensity in 16 bits.
  EXPECT_EQ(red[1], 0xFFFF);
  EXPECT_EQ(blue[2], 0x8080);
  EXPECT_EQ(red[2], 0);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0106)), "<absent>");

  // A window center and the rows and columns of an overlay are set first; replacing the pixels
  // with a one-bit image must drop both.
  VDicomDS oneBit;
  Set(oneBit, VTDIC_TAG(0x0028, 0x1050), "40");
  Set(oneBit, VTDIC_TAG(0x6000, 0x0010), "2");
  Set(oneBit, VTDIC_TAG(0x6000, 0x0011), "2");
  Bitmap bits(1);
  ASSERT_EQ(SetInfoImage(oneBit, nullptr, &info, &bits.record, VTDIC_PHOTOMETRIC_MONOCHROME2, true,
                         0),
            VTDIC_OK);
  EXPECT_EQ(info.bitsAllocated, 1);
  EXPECT_EQ(info.frameSize, 1u) << "3 x 2 bits in one stream, rows not padded";
  EXPECT_EQ(Text(oneBit, VTDIC_TAG(0x0028, 0x1050)), "<absent>");
  EXPECT_EQ(Text(oneBit, VTDIC_TAG(0x6000, 0x0010)), "<absent>");

  // With kInfoLayoutOnly the samples per pixel and the planar configuration are still written, but
  // the smallest pixel value is not.
  VDicomDS rgb;
  Bitmap colour(24);
  ASSERT_EQ(SetInfoImage(rgb, nullptr, &info, &colour.record, VTDIC_PHOTOMETRIC_RGB, true,
                         vtdic::imaging::kInfoLayoutOnly),
            VTDIC_OK);
  EXPECT_EQ(Text(rgb, VTDIC_TAG(0x0028, 0x0002)), "3");
  EXPECT_EQ(Text(rgb, VTDIC_TAG(0x0028, 0x0006)), "0");
  EXPECT_EQ(Text(rgb, VTDIC_TAG(0x0028, 0x0106)), "<absent>") << "layout only";
  // Without a bitmap there is nothing to describe, and the call reports this by its own error
  // code.
  EXPECT_EQ(SetInfoImage(rgb, nullptr, &info, nullptr, 0, true, 0), VTDIC_ERR_NULL_RECORD);
}

} // namespace
