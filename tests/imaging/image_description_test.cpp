// The image description: which layouts are described, the bitmap a frame takes, resolution and
// frame size.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/image_description.h"
#include "imaging_test_util.h"

using namespace imagingtest;

namespace {

// One layout and the outcome of describing it. The builder is a function because some cases do
// more than set attributes, such as deleting one afterwards.
struct LayoutCase {
  const char *what;
  std::function<void(VDicomDS &)> build;
  uint16_t result;
  int32_t bitsPerPixel; // when the result is 0
  int32_t grayscale;
};

void Gray(VDicomDS &ds, int allocated, int stored, int high) {
  SetLayout(ds, 4, 4, allocated, stored, high);
}

// Stores the three descriptors, red, green and blue, as "entries\0\16": the number of entries, the
// first pixel value mapped, and the bits of each entry. The count is text so that a case can give
// the stored form 0.
void Palette(VDicomDS &ds, int allocated, const char *entries) {
  SetLayout(ds, 4, 4, allocated, allocated, allocated - 1, 1, "PALETTE COLOR");
  for (uint16_t colour = 0; colour < 3; ++colour)
    Set(ds, VTDIC_TAG(0x0028, 0x1101 + colour), std::string(entries) + "\\0\\16");
}

// Valid bit layouts need bits stored from 1 to bits allocated, and a high bit from bits stored - 1
// up to bits allocated - 1. So 12 stored bits in 16 allow high bits 11 to 15: 3 and 16 are
// refused, while 10 bits under high bit 15 pass. A count of 65536 does not fit the 16-bit
// descriptor value and is stored as 0. The error codes differ on purpose of the case: gray with 24
// bits is a frame error, not a malformed data set.
const LayoutCase kLayouts[] = {
    {"1-bit MONOCHROME2", [](VDicomDS &ds) { Gray(ds, 1, 1, 0); }, 0, 1, 0},
    {"8 bits allocated", [](VDicomDS &ds) { Gray(ds, 8, 8, 7); }, 0, 8, 1},
    {"16 bits, 12 stored", [](VDicomDS &ds) { Gray(ds, 16, 12, 11); }, 0, 16, 1},
    {"32 bits", [](VDicomDS &ds) { Gray(ds, 32, 32, 31); }, 0, 16, 1},
    {"stored bits high in the word", [](VDicomDS &ds) { Gray(ds, 16, 10, 15); }, 0, 16, 1},
    {"MONOCHROME1", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 1, "MONOCHROME1"); }, 0, 8, 1},
    {"spaces around the text",
     [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 1, " MONOCHROME2 "); }, 0, 8, 1},
    {"lower case text", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 1, "monochrome2"); },
     VTDIC_ERR_PHOTOMETRIC, 0, 0},
    {"RGB", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 3, "RGB"); }, 0, 24, 0},
    {"YBR_FULL with one sample", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 1, "YBR_FULL"); },
     0, 8, 1},
    {"palette of 256 entries", [](VDicomDS &ds) { Palette(ds, 8, "256"); }, 0, 8, 0},
    {"16-bit palette of 4096 entries", [](VDicomDS &ds) { Palette(ds, 16, "4096"); }, 0, 24, 0},
    {"palette of 65536 entries stored as 0", [](VDicomDS &ds) { Palette(ds, 16, "0"); }, 0, 24, 0},
    {"gray with 24 bits allocated", [](VDicomDS &ds) { Gray(ds, 24, 24, 23); }, VTDIC_ERR_FRAME, 0,
     0},
    {"bits stored above bits allocated", [](VDicomDS &ds) { Gray(ds, 8, 12, 11); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"bits stored 0", [](VDicomDS &ds) { Gray(ds, 16, 0, 11); }, VTDIC_ERR_NOT_DICOM, 0, 0},
    {"high bit below bits stored - 1", [](VDicomDS &ds) { Gray(ds, 16, 12, 3); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"high bit outside the word", [](VDicomDS &ds) { Gray(ds, 16, 12, 16); }, VTDIC_ERR_NOT_DICOM,
     0, 0},
    {"bits allocated 0", [](VDicomDS &ds) { Gray(ds, 0, 0, 0); }, VTDIC_ERR_NOT_DICOM, 0, 0},
    {"bits allocated 7", [](VDicomDS &ds) { Gray(ds, 7, 7, 6); }, VTDIC_ERR_NOT_DICOM, 0, 0},
    {"two samples per pixel", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 2, "RGB"); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"RGB with one sample", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 1, "RGB"); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"CMYK with three samples", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 3, "CMYK"); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"ARGB with three samples", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 3, "ARGB"); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"CMYK", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7, 4, "CMYK"); }, 0, 24, 0},
    {"rows 0", [](VDicomDS &ds) { SetLayout(ds, 0, 2, 8, 8, 7); }, VTDIC_ERR_ROWS_COLUMNS, 0, 0},
    {"columns missing",
     [](VDicomDS &ds) {
       // Starts from a complete layout and takes out Columns, so its absence is the sole reason
       // for the error.
       SetLayout(ds, 2, 2, 8, 8, 7);
       ds.DeleteElement(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0011), 1));
     },
     VTDIC_ERR_ROWS_COLUMNS, 0, 0},
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, DescribeOrRefuse) {
  const LayoutCase &c = GetParam();
  VDicomDS ds;
  c.build(ds);
  // 768 bytes, more than the largest frame described here, 4 x 4 pixels of 4 bytes. A refusal
  // therefore comes from the attributes and not from a short value.
  _DICOMELEMENT *pixels = NativePixels(ds, std::string(64 * 4 * 3, '\0'));
  _DICOMIMAGE image{};
  ASSERT_EQ(ds.GetInfoImage(pixels, &image, 0), c.result);
  // The bitmap fields are compared on success alone; for a refused layout the zeros in the table
  // are mere fillers.
  if (c.result == VTDIC_OK) {
    EXPECT_EQ(image.bitmapBitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(image.grayscale, c.grayscale);
    EXPECT_GE(image.frameCount, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Image, Layouts, testing::ValuesIn(kLayouts), CaseName<LayoutCase>);

TEST(Image, PublicDescriptionCarriesTheAttributes) {
  VDicomDS ds;
  SetLayout(ds, 3, 5, 16, 12, 11);
  // Pixel Representation 1 makes the pixels signed, which also decides how the smallest and
  // largest values are read. Read as unsigned 16-bit, -20 would come back as 65516.
  Set(ds, VTDIC_TAG(0x0028, 0x0103), "1");
  Set(ds, VTDIC_TAG(0x0028, 0x0106), "-20");
  Set(ds, VTDIC_TAG(0x0028, 0x0107), "4000");
  // Spacing in millimetres, between rows first and between columns second. In dots per inch that
  // is 25.4 / 0.5 = 50.8, reported as 51, and 25.4 / 0.25 = 101.6, reported as 102. The two values
  // differ so that a swap shows.
  Set(ds, VTDIC_TAG(0x0028, 0x0030), "0.5\\0.25");
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 0);
  // Two frames of 3 x 5 pixels in 2 bytes each, 60 bytes. Index 1 is thus the last valid one, and
  // 2 is refused below.
  _DICOMELEMENT *pixels = NativePixels(ds, std::string(3 * 5 * 2 * 2, '\0'));
  _DICOMIMAGE image{};
  ASSERT_EQ(ds.GetInfoImage(pixels, &image, 1), VTDIC_OK);
  EXPECT_STREQ(image.photometricText, "MONOCHROME2");
  EXPECT_EQ(image.photometricCode, VTDIC_PHOTOMETRIC_MONOCHROME2);
  EXPECT_EQ(image.rows, 3);
  EXPECT_EQ(image.columns, 5);
  EXPECT_EQ(image.bitsAllocated, 16);
  EXPECT_EQ(image.bitsStored, 12);
  EXPECT_EQ(image.highBit, 11);
  EXPECT_EQ(image.pixelRepresentation, 1);
  EXPECT_EQ(image.smallestPresent, 1);
  EXPECT_EQ(image.smallestValue, -20); // a signed value of a signed image
  EXPECT_EQ(image.largestValue, 4000);
  EXPECT_EQ(image.verticalResolution, 51);
  EXPECT_EQ(image.horizontalResolution, 102);
  EXPECT_EQ(image.frameCount, 2);
  EXPECT_EQ(ds.GetInfoImage(pixels, &image, 2), VTDIC_ERR_FRAME);
  EXPECT_EQ(ds.GetInfoImage(pixels, nullptr, 0), VTDIC_ERR_ARGUMENT);
}

TEST(Image, DescriptionOfAnIconComesFromItsOwnLevel) {
  VDicomDS ds;
  SetLayout(ds, 8, 8, 8, 8, 7);
  _DICOMELEMENT *icons = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0088, 0x0200), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(icons, 1, kItem, 0, 1, VTDIC_APPEND);
  // Rows and Columns are set in the icon's item and the rest is left out, so the description has
  // to mix both levels.
  _DICOMELEMENT *rows = ds.InsertElement(item, 1, VTDIC_TAG(0x0028, 0x0010), 0, 0, 0);
  ds.SetConvertValue(rows, "2", 1);
  Set(ds, VTDIC_TAG(0x0028, 0x0011), "2", rows);
  NativePixels(ds, std::string(4, '\0'), rows);
  // 192 bytes, three frames of 8 x 8. They take indexes 0 to 2 and the icon takes 3, although its
  // pixel data was added first.
  NativePixels(ds, std::string(64 * 3, '\0'));

  EXPECT_EQ(ds.GetCountImage(nullptr), 4u); // three image frames and the icon
  _DICOMIMAGE image{};
  ASSERT_EQ(ds.GetInfoImage(nullptr, &image, 0), VTDIC_OK);
  EXPECT_EQ(image.rows, 8) << "frame 0 is the image's, not the icon's";
  ASSERT_EQ(ds.GetInfoImage(nullptr, &image, 3), VTDIC_OK);
  EXPECT_EQ(image.rows, 2);
  EXPECT_EQ(image.bitsAllocated, 8) << "the icon takes what its level lacks from above";
  EXPECT_EQ(ds.GetInfoImage(nullptr, &image, 4), VTDIC_ERR_FRAME);
}

TEST(Image, FrameSizeIsComputedIn64Bits) {
  VDicomDS ds;
  // The largest Rows and Columns a 16-bit value can hold, with 12 bytes a pixel: 51,538,034,700
  // bytes, far above what 32 bits can count.
  SetLayout(ds, 65535, 65535, 32, 32, 31, 3, "RGB");
  _DICOMELEMENT *pixels = NativePixels(ds, std::string(100, '\0'));
  _IMAGEINFO info;
  ASSERT_EQ(vtdic::imaging::Describe(ds, pixels, info, false), VTDIC_OK);
  // The first factor is 64 bits wide, so the expected product is itself worked out without
  // overflow.
  EXPECT_EQ(info.frameSize, uint64_t{65535} * 65535 * 3 * 4);
  EXPECT_EQ(info.frameCount, 1) << "a value shorter than one frame is one frame";
  // The size is returned in 32 bits and could not hold this length, so the request fails even
  // without a buffer, although the description above succeeds.
  uint32_t size = 0;
  EXPECT_EQ(ds.GetFrameBinaryData(pixels, 0, nullptr, &size), VTDIC_ERR_FRAME)
      << "a frame larger than any value is refused, not wrapped";
}

} // namespace
