// Overlay planes inside a bitmap: declaring, images, and moving bits between plane and samples.
#include "kernel_fixture.h"

#include <cstring>

using namespace kernel_test;

namespace {

// Rows and columns give the plane's size, and the origin counts from zero in display rows and
// columns. The bit position names the sample bit that the plane's pixels are moved from and to.
struct_VANTRO_OverlayAttributes Plane(uint16_t rows, uint16_t columns, int32_t originRow = 0,
                                      int32_t originColumn = 0, uint16_t bitPosition = 0) {
  // Starts zeroed, so fields not set here have known values when whole records are compared.
  struct_VANTRO_OverlayAttributes a{};
  a.size = VTR_OVERLAY_RECORD_SIZE;
  a.rows = rows;
  a.columns = columns;
  a.originRow = originRow;
  a.originColumn = originColumn;
  a.bitPosition = bitPosition;
  a.flags = VTR_OVERLAY_EMBEDDED | 0x3;
  std::strcpy(a.label, "kept for the caller");
  return a;
}

// Fetches the plane as a 1-bit image and lists its pixels row by row from the top, so pixel (row,
// column) is at row * columns + column.
std::vector<int> PlanePixels(struct_VANTRO_Bitmap *bitmap, uint32_t index) {
  OwnedBitmap image;
  // EXPECT is needed here because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(VtrGetOverlayImage(bitmap, index, image.get()), VTR_OK);
  std::vector<int> bits;
  for (int32_t y = 0; y < image->height; ++y)
    for (int32_t x = 0; x < image->width; ++x)
      bits.push_back((Row(image.get(), y)[x / 8] >> (7 - x % 8)) & 1);
  return bits;
}

TEST(OverlayPlanes, EmbeddedBitsRoundTripThroughAPlane) {
  // 16-bit 4 x 3 image; bit 12 set where the overlay is, low 12 bits are the image values.
  OwnedBitmap bitmap;
  Fill(bitmap, 4, 3, 16,
       {Words({0x1001, 0x0002, 0x1003, 0x0004}), Words({0x0005, 0x1006, 0x1007, 0x0008}),
        Words({0x1009, 0x100A, 0x000B, 0x100C})});
  // Reading three line lengths from row 0 takes in the whole image, including any padding at the
  // line ends.
  const std::vector<uint8_t> original = RowBytes(bitmap.get(), 0, 3 * bitmap->bytesPerLine);
  // A 2 x 3 plane from row 1, column 1; its last column runs past the image.
  const struct_VANTRO_OverlayAttributes attributes = Plane(2, 4, 1, 1, 12);
  ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &attributes), VTR_OK);
  ASSERT_EQ(VtrMoveOverlayBits(bitmap.get(), 0, VTR_OVERLAY_IMAGE_TO_PLANE), VTR_OK);
  // The plane has 2 rows of 4 columns and starts at the second row and column. Columns 1 to 3 of
  // image row 1 have bit 12 as 1, 1, 0, and those of row 2 as 1, 0, 1. Column 4 does not exist, so
  // the plane's last pixel in both rows is 0.
  EXPECT_EQ(PlanePixels(bitmap.get(), 0), (std::vector<int>{1, 1, 0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Word(Row(bitmap.get(), 1) + 2), 0x0006u) << "moved bits leave the image";
  // This sample also has bit 12 set but lies above the plane, so the move must not clear it.
  EXPECT_EQ(Word(Row(bitmap.get(), 0)), 0x1001u) << "samples outside the plane stay";

  ASSERT_EQ(VtrMoveOverlayBits(bitmap.get(), 0, VTR_OVERLAY_PLANE_TO_IMAGE), VTR_OK);
  // Moving back sets bit 12 again where the plane has a 1. The low 12 bits were never touched, so
  // the image must match byte for byte.
  EXPECT_EQ(RowBytes(bitmap.get(), 0, 3 * bitmap->bytesPerLine), original);
}

TEST(OverlayPlanes, PlanesSitOverDisplayRowsOfABottomUpBitmap) {
  OwnedBitmap bitmap;
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 2, 2, 8, 0, nullptr, 0, 0), VTR_OK);
  Row(bitmap.get(), 1)[0] = 0x80; // memory row 1 is the top display row
  // One row at the display origin, using bit 7, the only bit set in the 0x80 sample.
  const struct_VANTRO_OverlayAttributes attributes = Plane(1, 2, 0, 0, 7);
  ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &attributes), VTR_OK);
  ASSERT_EQ(VtrMoveOverlayBits(bitmap.get(), 0, VTR_OVERLAY_IMAGE_TO_PLANE), VTR_OK);
  // A plane laid over memory row 0 would read 0, 0 here.
  EXPECT_EQ(PlanePixels(bitmap.get(), 0), (std::vector<int>{1, 0}));
  EXPECT_EQ(Row(bitmap.get(), 1)[0], 0);
}

TEST(OverlayPlanes, ImagesAndAttributesComeBackAsStored) {
  OwnedBitmap bitmap, image;
  Fill(bitmap, 8, 8, 8, {});
  // Ten columns take two bytes per row and are wider than the 8-pixel bitmap: a plane keeps its
  // own size.
  struct_VANTRO_OverlayAttributes attributes = Plane(2, 10);
  ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &attributes), VTR_OK);
  ASSERT_EQ(VtrBitmapAllocate(image.get(), 10, 2, 1, 0, nullptr, 0, 0), VTR_OK); // bottom-up
  Row(image.get(), 0)[1] = 0x40; // bottom row, pixel 9
  Row(image.get(), 1)[0] = 0x80; // top row, pixel 0
  ASSERT_EQ(VtrSetOverlayImage(bitmap.get(), 0, image.get()), VTR_OK);
  std::vector<int> expected(20, 0);
  // Pixel 9 of the bottom row is number 1 * 10 + 9 = 19 in display order, although it sits in
  // memory row 0 of the image passed in.
  expected[0] = expected[19] = 1;
  EXPECT_EQ(PlanePixels(bitmap.get(), 0), expected);

  OwnedBitmap back;
  ASSERT_EQ(VtrGetOverlayImage(bitmap.get(), 0, back.get()), VTR_OK);
  EXPECT_EQ(back->bitsPerPixel, 1);
  // The image comes back top-down even though it was stored from a bottom-up one.
  EXPECT_EQ(back->viewPerspective, VTR_VIEW_TOP_DOWN);
  EXPECT_EQ(back->colorsUsed, 2u);
  EXPECT_EQ(back->palette[4], 255) << "entry 1 is white";

  struct_VANTRO_OverlayAttributes read{};
  // The caller must set the size before reading; a wrong size is refused.
  read.size = VTR_OVERLAY_RECORD_SIZE;
  ASSERT_EQ(VtrGetOverlayAttributes(bitmap.get(), 0, &read), VTR_OK);
  // Compares whole records, so the label and the flags have to come back as they were given.
  EXPECT_EQ(std::memcmp(&read, &attributes, sizeof read), 0);

  attributes.flags = 0x3; // declared again, same size: the image stays
  ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &attributes), VTR_OK);
  EXPECT_EQ(PlanePixels(bitmap.get(), 0), expected);
  attributes.rows = 3; // a new size starts cleared
  ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &attributes), VTR_OK);
  // Three rows of ten columns give 30 cleared pixels.
  EXPECT_EQ(PlanePixels(bitmap.get(), 0), std::vector<int>(30, 0));
}

TEST(OverlayPlanes, Refusals) {
  OwnedBitmap bitmap, colour, image;
  Fill(bitmap, 4, 4, 16, {});
  Fill(colour, 4, 4, 24, {});
  struct_VANTRO_OverlayAttributes attributes = Plane(2, 2, 0, 0, 15);
  // The bitmap has no planes yet, so only index 0 could be declared. An index equal to the current
  // count adds a plane, and a higher one would leave a gap.
  EXPECT_EQ(VtrSetOverlayAttributes(bitmap.get(), 1, &attributes), VTR_ERROR_RANGE) << "no gaps";
  // Fills the bitmap to its limit of 16, so that index 16 below fails because of the limit and not
  // because of a gap.
  for (uint32_t i = 0; i < VTR_OVERLAY_MAX_PLANES; ++i)
    ASSERT_EQ(VtrSetOverlayAttributes(bitmap.get(), i, &attributes), VTR_OK);
  EXPECT_EQ(VtrSetOverlayAttributes(bitmap.get(), 16, &attributes), VTR_ERROR_RANGE);
  uint32_t count = 0;
  ASSERT_EQ(VtrGetOverlayCount(bitmap.get(), &count), VTR_OK);
  EXPECT_EQ(count, 16u);

  struct_VANTRO_OverlayAttributes wrong = attributes;
  wrong.size = 282;
  EXPECT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &wrong), VTR_ERROR_RECORD_SIZE);
  EXPECT_EQ(VtrGetOverlayAttributes(bitmap.get(), 0, &wrong), VTR_ERROR_RECORD_SIZE);
  wrong = attributes;
  wrong.rows = 0;
  EXPECT_EQ(VtrSetOverlayAttributes(bitmap.get(), 0, &wrong), VTR_ERROR_ARGUMENT);
  // The refused read must leave this record alone, as it is used again below to declare more
  // planes.
  EXPECT_EQ(VtrGetOverlayAttributes(bitmap.get(), 16, &attributes), VTR_ERROR_RANGE);

  Fill(image, 2, 3, 1, {}); // not 2 x 2
  EXPECT_EQ(VtrSetOverlayImage(bitmap.get(), 0, image.get()), VTR_ERROR_ARGUMENT);
  // The size now matches the plane, which leaves the depth as the only reason to refuse.
  Fill(image, 2, 2, 8, {});
  EXPECT_EQ(VtrSetOverlayImage(bitmap.get(), 0, image.get()), VTR_ERROR_DEPTH);

  EXPECT_EQ(VtrMoveOverlayBits(bitmap.get(), 0, 3), VTR_ERROR_ARGUMENT);
  // A plane can be declared on a colour bitmap; only moving its bits into or out of the samples is
  // refused.
  ASSERT_EQ(VtrSetOverlayAttributes(colour.get(), 0, &attributes), VTR_OK);
  EXPECT_EQ(VtrMoveOverlayBits(colour.get(), 0, VTR_OVERLAY_IMAGE_TO_PLANE), VTR_ERROR_DEPTH);
  OwnedBitmap bytes;
  Fill(bytes, 4, 4, 8, {});
  // Bit 15 is accepted when the plane is declared, even on 8-bit samples. The position is checked
  // against the depth only when bits are moved.
  ASSERT_EQ(VtrSetOverlayAttributes(bytes.get(), 0, &attributes), VTR_OK);
  EXPECT_EQ(VtrMoveOverlayBits(bytes.get(), 0, VTR_OVERLAY_IMAGE_TO_PLANE), VTR_ERROR_ARGUMENT)
      << "bit 15 is outside an 8-bit sample";
}

} // namespace
