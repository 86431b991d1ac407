// Modality and VOI transformations applied to 16-bit bitmaps through the image-processing
// module, and what happens without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vtr/kernel.h>

#include "imaging/apply_luts.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging_test_util.h"
#include "temp_folder.h"

using namespace imagingtest;
using namespace vtdic::imaging;

namespace {

// A 16-bit gray bitmap holding the given stored values in bits 0 .. bits - 1.
class GrayBitmap {
public:
  // Makes a bitmap of one row with a pixel per value, so a pixel's index in the tests is its index
  // in the list.
  GrayBitmap(const std::vector<uint16_t> &stored, int32_t bits, bool isSigned = false) {
    VtrBitmapInit(&bitmap);
    VtrBitmapAllocate(&bitmap, static_cast<int32_t>(stored.size()), 1, 16, VTR_ORDER_GRAY16,
                      nullptr, 0, VTR_VIEW_TOP_DOWN);
    // One copy is enough because there is a single row, so no padding between rows can matter.
    std::memcpy(bitmap.pixels, stored.data(), stored.size() * 2);
    bitmap.lowBit = 0;
    bitmap.highBit = bits - 1;
    if (isSigned)
      bitmap.flags |= VTR_BITMAP_SIGNED;
  }
  ~GrayBitmap() { VtrBitmapFree(&bitmap); }
  uint16_t Word(int32_t x) const { return reinterpret_cast<const uint16_t *>(bitmap.pixels)[x]; }
  // The value a sample stands for.
  int32_t Value(int32_t x) const {
    // The valid bits are read from the bitmap on each call, since ApplyModalityLUT may widen them.
    const int32_t bits = bitmap.highBit - bitmap.lowBit + 1;
    const int32_t stored = (Word(x) >> bitmap.lowBit) & ((1 << bits) - 1);
    // Signed samples are stored with an offset, not in two's complement. With 14 valid bits the
    // offset is 8192, so -1024 is held as 7168.
    return bitmap.flags & VTR_BITMAP_SIGNED ? stored - (1 << (bits - 1)) : stored;
  }
  // The display level of a sample through the attached table.
  int32_t Level(int32_t x) const {
    // The index keeps all bits up to the high bit and does not shift by the low bit. Values past
    // the table use its last entry: with 256 entries, a stored 300 reads entry 255.
    const uint32_t stored = Word(x) & ((1u << (bitmap.highBit + 1)) - 1);
    // Entries are four bytes long, and one colour byte is enough for a gray table.
    return bitmap.lut[4 * std::min(stored, bitmap.lutLength - 1) + 2];
  }
  struct_VANTRO_Bitmap bitmap;
};

// Prepares a 1 x 4 image with 12 bits stored and returns its description. The pixels are 8 zero
// bytes, 4 samples of 2 bytes; their content does not matter, because the tests transform separate
// GrayBitmaps and need only the attributes from here.
_IMAGEINFO Describe12Bit(VDicomDS &ds, const char *photometric = "MONOCHROME2") {
  SetLayout(ds, 1, 4, 16, 12, 11, 1, photometric);
  _DICOMELEMENT *pixels = NativePixels(ds, std::string(8, '\0'));
  _IMAGEINFO info;
  EXPECT_EQ(Describe(ds, pixels, info, false), VTDIC_OK);
  return info;
}

TEST(ApplyLuts, RescaleGivesSignedValues) {
  VDicomDS ds;
  const _IMAGEINFO info = Describe12Bit(ds);
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "-1024");
  Set(ds, VTDIC_TAG(0x0028, 0x1053), "1.5");
  GrayBitmap gray({0, 100, 1000, 4095}, 12);
  ASSERT_EQ(ApplyModalityLUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 4095,
                             kLoadSignedModality),
            VTDIC_OK);
  EXPECT_NE(gray.bitmap.flags & VTR_BITMAP_SIGNED, 0u);
  // Stored 100 gives 100 x 1.5 - 1024 = -874. Stored 4095 gives 6142.5, rounded to 6143, and ends
  // at 5119.
  const int32_t expected[] = {-1024, 150 - 1024, 1500 - 1024, 6143 - 1024};
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(gray.Value(x), expected[x]) << x;
  EXPECT_EQ(gray.bitmap.minValue, -1024);
  EXPECT_EQ(gray.bitmap.maxValue, 5119) << "6142.5 rounds up";
  // Holding -1024 to 5119 takes 14 signed bits, because 13 reach only 4095. The bitmap therefore
  // grows from 12 valid bits to high bit 13.
  EXPECT_EQ(gray.bitmap.highBit, 13);

  GrayBitmap unsignedOnly({0, 1000}, 12);
  ASSERT_EQ(ApplyModalityLUT(ds, &unsignedOnly.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 0, 0),
            VTDIC_OK);
  EXPECT_EQ(unsignedOnly.Value(0), 0) << "without the signed flag results stop at 0";
  // 1000 x 1.5 - 1024 = 476 is positive and comes through unchanged, while stored 0 would be -1024
  // and is cut to 0.
  EXPECT_EQ(unsignedOnly.Value(1), 476);
}

TEST(ApplyLuts, ModalityTableAndNoTransformation) {
  VDicomDS ds;
  const _IMAGEINFO info = Describe12Bit(ds);
  GrayBitmap plain({5, 6}, 12);
  // With neither rescale nor table in the data set the call still succeeds: the pixels stay as
  // they are and the range passed in becomes the bitmap's minimum and maximum.
  ASSERT_EQ(ApplyModalityLUT(ds, &plain.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 5, 6, 0), VTDIC_OK);
  EXPECT_EQ(plain.Word(0), 5);
  EXPECT_EQ(plain.bitmap.minValue, 5);
  EXPECT_EQ(plain.bitmap.maxValue, 6);

  std::vector<uint16_t> data(100);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint16_t>(1000 + i * 10);
  tagDICOMMLUTATTRIBS table{};
  table.size = VTDIC_MLUT_ATTRIBS_SIZE;
  table.tablePresent = 1;
  // The table has 100 entries and its first belongs to stored value 50, so it covers 50 to 149
  // with outputs from 1000 to 1990.
  table.descriptor = {VTDIC_LUT_DESCRIPTOR_SIZE, 100, 50, 16};
  ASSERT_EQ(ds.SetModalityLUT(&table, data.data(), 100, 0), VTDIC_OK);
  GrayBitmap gray({0, 50, 60, 4095}, 12);
  ASSERT_EQ(ApplyModalityLUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 0, 0), VTDIC_OK);
  // Stored 60 reads entry 10, which is 1100. Stored 0 lies before the table and 4095 after it.
  const int32_t expected[] = {1000, 1000, 1100, 1990}; // clamped to the table's ends
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(gray.Value(x), expected[x]) << x;
}

TEST(ApplyLuts, WindowsTablesAndTheBitmapsRange) {
  VDicomDS ds;
  const _IMAGEINFO mono2 = Describe12Bit(ds);
  GrayBitmap gray({0, 1023, 2048, 4095}, 12);
  // The range is set by hand because ApplyVOILUT falls back on it when the data set offers nothing
  // else.
  gray.bitmap.minValue = 0;
  gray.bitmap.maxValue = 4095;
  // No window, no table: the bitmap's range is the window.
  ASSERT_EQ(ApplyVOILUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &mono2, 0), VTDIC_OK);
  EXPECT_NE(gray.bitmap.flags & VTR_BITMAP_LUT, 0u);
  EXPECT_EQ(gray.Level(0), 0);
  EXPECT_EQ(gray.Level(3), 255);

  // Centre and width are both 1024, so the ramp ends at 1535 and stored 2048 must already show as
  // 255.
  tagDICOMWINDOWATTRIBS window{VTDIC_WINDOW_ATTRIBS_SIZE, 1024, 1024, "W"};
  ASSERT_EQ(ds.SetWindow(0, &window, 0), VTDIC_OK);
  ASSERT_EQ(ApplyVOILUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &mono2, 0), VTDIC_OK);
  // The standard's linear function: ((x - 1023.5) / 1023 + 0.5) x 255.
  EXPECT_EQ(gray.Level(1), static_cast<int32_t>(std::floor(((1023 - 1023.5) / 1023 + 0.5) * 255 + 0.5)));
  EXPECT_EQ(gray.Level(2), 255);

  VDicomDS inverse;
  const _IMAGEINFO mono1 = Describe12Bit(inverse, "MONOCHROME1");
  ASSERT_EQ(inverse.SetWindow(0, &window, 0), VTDIC_OK);
  // The same bitmap is used again: the call replaces the display table and leaves the samples
  // alone, so the levels can be compared across data sets.
  ASSERT_EQ(ApplyVOILUT(inverse, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &mono1, 0), VTDIC_OK);
  EXPECT_EQ(gray.Level(0), 255) << "MONOCHROME1: the lowest value shows white";
  EXPECT_EQ(gray.Level(3), 0);

  // A VOI table that declares 16 bits and holds 12: its output range is 4096 levels.
  VDicomDS tabled;
  const _IMAGEINFO info = Describe12Bit(tabled);
  // The table is reversed, 0 giving 4095 and 4095 giving 0, so a table that was ignored would show
  // at once. Scaled by the declared 16 bits, its largest entry would reach only about level 16
  // instead of 255.
  std::vector<uint16_t> data(4096);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint16_t>(4095 - i);
  tagDICOMVOILUTATTRIBS voi{VTDIC_VOILUT_ATTRIBS_SIZE, {VTDIC_LUT_DESCRIPTOR_SIZE, 4096, 0, 16}, ""};
  ASSERT_EQ(tabled.SetVOILUT(0, &voi, data.data(), 4096, 0), VTDIC_OK);
  ASSERT_EQ(ApplyVOILUT(tabled, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0), VTDIC_OK);
  EXPECT_EQ(gray.Level(0), 255);
  EXPECT_EQ(gray.Level(2), static_cast<int32_t>(std::floor(2047.0 / 4095 * 255 + 0.5)));
  EXPECT_EQ(gray.Level(3), 0);

  // Only the photometric code differs from the call that just succeeded, so the refusal can come
  // from nothing else.
  _IMAGEINFO rgb = info;
  rgb.photometricCode = VTDIC_PHOTOMETRIC_RGB;
  EXPECT_EQ(ApplyVOILUT(tabled, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &rgb, 0), VTDIC_ERR_ARGUMENT);
}

TEST(ApplyLuts, AutomaticRescaleScalesTheWindow) {
  VDicomDS ds;
  const _IMAGEINFO info = Describe12Bit(ds);
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "0");
  Set(ds, VTDIC_TAG(0x0028, 0x1053), "4"); // 0 .. 4095 would become 0 .. 16380: past 12 bits
  // The window is given in rescaled units: centre 8190 and width 16380 span the whole 0 to 16380.
  tagDICOMWINDOWATTRIBS window{VTDIC_WINDOW_ATTRIBS_SIZE, 8190, 16380, ""};
  ASSERT_EQ(ds.SetWindow(0, &window, 0), VTDIC_OK);
  GrayBitmap gray({0, 2048, 4095}, 12);
  const uint32_t flags = kLoadAutoRescale | kLoadScaleWindow;
  // The reset comes before the pair of calls, so that the window is scaled by this rescale and not
  // by an earlier one. The modality step must run first, and both calls get the same flags.
  ResetRescaleAdjustment(ds);
  ASSERT_EQ(ApplyModalityLUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 4095, flags),
            VTDIC_OK);
  EXPECT_EQ(gray.Value(0), 0) << "the values fill the bitmap's 12 bits instead";
  EXPECT_EQ(gray.Value(2), 4095);
  ASSERT_EQ(ApplyVOILUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, flags), VTDIC_OK);
  EXPECT_EQ(gray.Level(0), 0);
  // Stored 2048 stands for 8192, almost the window's centre. If the window stayed in its original
  // units, the level would be about 32.
  EXPECT_NEAR(gray.Level(1), 128, 1) << "the window follows the rescale";
  EXPECT_EQ(gray.Level(2), 255);
}

TEST(ApplyLuts, RecordAndBitmapChecks) {
  VDicomDS ds;
  const _IMAGEINFO info = Describe12Bit(ds);
  GrayBitmap gray({1, 2}, 12);
  EXPECT_EQ(ApplyModalityLUT(ds, nullptr, VTR_BITMAP_RECORD_SIZE, &info, 0, 0, 0),
            VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ApplyVOILUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, nullptr, 0),
            VTDIC_ERR_NULL_RECORD);
  // The size argument is checked even though the bitmap itself is good, so a caller built for
  // another record length is refused.
  EXPECT_EQ(ApplyModalityLUT(ds, &gray.bitmap, 164, &info, 0, 0, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  struct_VANTRO_Bitmap eight;
  VtrBitmapInit(&eight);
  VtrBitmapAllocate(&eight, 2, 2, 8, VTR_ORDER_RGB, nullptr, 0, 1);
  // The rescale gives the call something to apply; without one, ApplyModalityLUT can succeed
  // without changing a pixel.
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "1");
  Set(ds, VTDIC_TAG(0x0028, 0x1053), "2");
  EXPECT_EQ(ApplyModalityLUT(ds, &eight, VTR_BITMAP_RECORD_SIZE, &info, 0, 0, 0), VTDIC_ERR_BITMAP)
      << "the module refuses an 8-bit bitmap: no success without a result";
  VtrBitmapFree(&eight);
}

// An empty folder stands in for a missing module. The data set must still take and return its
// window and rescale and count its image; only the two calls that change a bitmap may fail.
TEST(ApplyLuts, WithoutTheModuleOnlyTheApplyingFails) {
  TempFolder empty;
  VDicomDS ds;
  // The folder is set on this data set's own state, before the first call that needs the module.
  StateOf(ds).processing.UseFolder(empty.Path());
  const _IMAGEINFO info = Describe12Bit(ds);
  tagDICOMWINDOWATTRIBS window{VTDIC_WINDOW_ATTRIBS_SIZE, 100, 200, ""};
  ASSERT_EQ(ds.SetWindow(0, &window, 0), VTDIC_OK);
  tagDICOMMLUTATTRIBS rescale{};
  rescale.size = VTDIC_MLUT_ATTRIBS_SIZE;
  rescale.rescalePresent = 1;
  rescale.slope = 2;
  ASSERT_EQ(ds.SetModalityLUT(&rescale, nullptr, 0, 0), VTDIC_OK);
  GrayBitmap gray({1, 2}, 12);
  EXPECT_EQ(ApplyModalityLUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, 0, 0),
            VTDIC_ERR_IMGPROC_MODULE);
  EXPECT_EQ(ApplyVOILUT(ds, &gray.bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0),
            VTDIC_ERR_IMGPROC_MODULE);
  EXPECT_EQ(gray.Word(1), 2) << "nothing applied";
  tagDICOMWINDOWATTRIBS read{};
  EXPECT_EQ(ds.GetWindow(0, &read, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_EQ(ds.GetCountImage(nullptr), 1u);
}

} // namespace

namespace {

TEST(ApplyLuts, WhetherARescaleFits) {
  VDicomDS ds;
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "-1024");
  Set(ds, VTDIC_TAG(0x0028, 0x1053), "1");
  GrayBitmap full({0}, 16);
  EXPECT_EQ(CanApplyModalityLUT(ds, &full.bitmap, 1, 0, 65535), 0u)
      << "-1024 .. 64511 needs more than 16 bits";
  // The answer depends on the range passed in, not on the depth alone: 2000 to 4000 becomes 976 to
  // 2976, which fits.
  EXPECT_EQ(CanApplyModalityLUT(ds, &full.bitmap, 1, 2000, 4000), 1u);
  EXPECT_EQ(CanApplyModalityLUT(ds, &full.bitmap, 0, 0, 65535), 1u) << "not asked";
  GrayBitmap twelve({0}, 12);
  EXPECT_EQ(CanApplyModalityLUT(ds, &twelve.bitmap, 1, 0, 65535), 1u)
      << "valid bits short of the depth";
  // The window is set last because it changes the answer: the same call returned 0 before it.
  tagDICOMWINDOWATTRIBS window{VTDIC_WINDOW_ATTRIBS_SIZE, 40, 400, ""};
  ds.SetWindow(0, &window, 0);
  EXPECT_EQ(CanApplyModalityLUT(ds, &full.bitmap, 1, 0, 65535), 1u) << "a window";
}

TEST(ApplyLuts, GrayTableOfARange) {
  GrayBitmap gray({0, 100, 200, 300, 4095}, 12);
  // The arguments after the bitmap are the bits, the high bit and the two ends of the range. 12
  // bits give a table of 4096 entries.
  ASSERT_EQ(GenerateGrayLUT(&gray.bitmap, 12, 11, 100, 300), VTDIC_OK);
  EXPECT_EQ(gray.bitmap.lutLength, 4096u);
  EXPECT_EQ(gray.Level(0), 0);
  EXPECT_EQ(gray.Level(1), 0);
  // Stored 200 is halfway, and 127.5 is cut to 127 here, whereas the levels from ApplyVOILUT are
  // rounded.
  EXPECT_EQ(gray.Level(2), 127);
  EXPECT_EQ(gray.Level(3), 255);
  EXPECT_EQ(gray.Level(4), 255);
  EXPECT_EQ(gray.bitmap.displayHighBit, 11);
  EXPECT_EQ(gray.bitmap.minValue, 100);

  GrayBitmap whole({0}, 12);
  ASSERT_EQ(GenerateGrayLUT(&whole.bitmap, 12, 11, 0, 4095), VTDIC_OK);
  EXPECT_EQ(whole.bitmap.flags & VTR_BITMAP_LUT, 0u) << "the whole range needs no table";
  GrayBitmap small({0, 15}, 4);
  ASSERT_EQ(GenerateGrayLUT(&small.bitmap, 4, 3, 0, 10), VTDIC_OK);
  EXPECT_EQ(small.Level(1), 255) << "16 entries: a ramp over all of them";
  // A range whose low end lies above its high end is refused, and so are 17 bits, more than a
  // 16-bit pixel holds.
  EXPECT_EQ(GenerateGrayLUT(&small.bitmap, 4, 3, 10, 9), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(GenerateGrayLUT(&small.bitmap, 17, 16, 0, 1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(GenerateGrayLUT(nullptr, 4, 3, 0, 1), VTDIC_ERR_NULL_RECORD);
}

} // namespace
