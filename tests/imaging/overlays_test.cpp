// Overlays: numbering, attributes, bit planes and the kernel planes of a bitmap.
#include <gtest/gtest.h>

#include <vtr/kernel.h>

#include "imaging/overlays.h"
#include "imaging_test_util.h"

using namespace imagingtest;

namespace {

// Exercises overlay groups 0x6000 to 0x601E from two sides: as elements of a data set and as
// one-bit planes of a kernel bitmap. Two numberings run through the tests: SetOverlayAttributes
// addresses a group by its slot, while GetOverlayAttributes and DeleteOverlay count the overlays
// present. Bits run from the lowest in overlay data but from the highest in a bitmap row, so the
// byte comparisons and the pixel checks each follow their own order. The count is preset to 99 so
// that an unwritten result shows.
unsigned int Count(VDicomDS &ds) {
  unsigned int count = 99;
  EXPECT_EQ(ds.GetOverlayCount(&count), VTDIC_OK);
  return count;
}

// Pixel x, y of a 1-bit bitmap (most significant bit first).
bool Pixel(const struct_VANTRO_Bitmap &bitmap, int32_t x, int32_t y) {
  // Rows can be padded, so the row's start comes from bytesPerLine, widened first so that the
  // product is not cut to 32 bits. For x = 9 the byte is 1 and the shift is 7 - 1 = 6.
  return (bitmap.pixels[uint64_t{bitmap.bytesPerLine} * y + x / 8] >> (7 - x % 8)) & 1;
}

TEST(Overlays, Numbering) {
  VDicomDS ds;
  EXPECT_EQ(Count(ds), 0u);
  Set(ds, OverlayTag(0x6000, 0x0010), "4");
  Set(ds, OverlayTag(0x6000, 0x0011), "4");
  EXPECT_EQ(Count(ds), 1u) << "rows and columns alone make an overlay";
  Set(ds, OverlayTag(0x6004, 0x1001), "LAYER");
  EXPECT_EQ(Count(ds), 2u) << "an activation layer alone counts too";
  char layer[8] = {};
  ASSERT_EQ(ds.GetOverlayActivationLayer(1, layer, sizeof layer), VTDIC_OK);
  EXPECT_STREQ(layer, "LAYER");
  EXPECT_EQ(ds.GetOverlayActivationLayer(0, layer, sizeof layer), VTDIC_ERR_OVERLAY_LAYER);
  tagOVERLAYATTRIBUTES attributes{};
  unsigned int full = 9;
  int group = -1;
  // Overlay 1 is the second group present, 0x6004, and its group comes back as the distance from
  // 0x6000, which is 4. The call succeeds without rows and columns; full is what tells the caller
  // that they are missing.
  ASSERT_EQ(ds.GetOverlayAttributes(1, &attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, &group, &full, 0),
            VTDIC_OK);
  EXPECT_EQ(full, 0u);
  EXPECT_EQ(group, 4);
  EXPECT_STREQ(attributes.activationLayer, "LAYER");
  EXPECT_EQ(ds.GetOverlayAttributes(0, &attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, &group, &full, 0),
            VTDIC_ERR_OVERLAY_GROUP)
      << "type, bits allocated and bit position missing";
  // One inconsistent group brings the whole count to 0, including the two overlays counted before.
  Set(ds, OverlayTag(0x6002, 0x0010), "4");
  EXPECT_EQ(Count(ds), 0u) << "rows in a group without columns";
}

// The attributes record is packed: its numbers are compared as values (unary +), never bound to
// references at their unaligned places.
TEST(Overlays, AttributesRoundTrip) {
  VDicomDS ds;
  // Supplies the bits allocated, which the written record leaves at 0. The read below has to
  // return this 16.
  Set(ds, VTDIC_TAG(0x0028, 0x0100), "16");
  tagOVERLAYATTRIBUTES written{};
  written.size = VTDIC_OVERLAY_ATTRIBS_SIZE;
  written.rows = 3;
  written.columns = 10;
  // Origins count from 0 in the record and from 1 in the element, so row 0 and column 4 are stored
  // as 1 and 5.
  written.originRow = 0;
  written.originColumn = 4;
  std::strcpy(written.type, "R");
  std::strcpy(written.description, "region");
  std::strcpy(written.label, "L1");
  written.roiArea = 12;
  written.roiMean = 1.5;
  written.numberOfFrames = 2;
  written.imageFrameOrigin = 1;
  written.flags = VTDIC_OVERLAY_EMBEDDED;
  written.bitPosition = 14;
  // Slot 3 means group 0x6000 + 2 * 3 = 0x6006, even in an empty data set. It is then the only
  // overlay present, so the reads below ask for number 0.
  ASSERT_EQ(ds.SetOverlayAttributes(3, &written, 0), VTDIC_OK);
  char origin[32] = {};
  ds.GetConvertValue(ds.FindFirstElement(nullptr, OverlayTag(0x6006, 0x0050), 1), origin);
  EXPECT_STREQ(origin, "1\\5");
  tagOVERLAYATTRIBUTES read{};
  unsigned int full = 0;
  ASSERT_EQ(ds.GetOverlayAttributes(0, &read, VTDIC_OVERLAY_ATTRIBS_SIZE, nullptr, &full, 0),
            VTDIC_OK);
  EXPECT_EQ(full, 1u);
  EXPECT_EQ(+read.rows, 3);
  EXPECT_EQ(+read.columns, 10);
  EXPECT_EQ(+read.originRow, 0);
  EXPECT_EQ(+read.originColumn, 4);
  EXPECT_STREQ(read.type, "R");
  EXPECT_STREQ(read.description, "region");
  EXPECT_STREQ(read.label, "L1");
  EXPECT_EQ(+read.roiArea, 12);
  EXPECT_EQ(+read.roiMean, 1.5);
  EXPECT_EQ(+read.numberOfFrames, 2);
  EXPECT_EQ(+read.bitsAllocated, 16) << "an embedded overlay takes the image's bits allocated";
  EXPECT_EQ(+read.bitPosition, 14);
  EXPECT_NE(read.flags & VTDIC_OVERLAY_EMBEDDED, 0u) << "no overlay data";

  written.rows = 99;
  ASSERT_EQ(ds.SetOverlayAttributes(3, &written, 1), VTDIC_OK);
  ds.GetOverlayAttributes(0, &read, VTDIC_OVERLAY_ATTRIBS_SIZE, nullptr, &full, 0);
  EXPECT_EQ(+read.rows, 3) << "flag 0x1 keeps a group that has rows and columns";
  // Slots run from 0 to 15, since 0x601E is the last overlay group. Slot 16 would be 0x6020.
  EXPECT_EQ(ds.SetOverlayAttributes(16, &written, 0), VTDIC_ERR_ARGUMENT);
  written.size = 282;
  EXPECT_EQ(ds.SetOverlayAttributes(0, &written, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetOverlayAttributes(0, &read, 282, nullptr, &full, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetOverlayAttributes(0, &read, VTDIC_OVERLAY_ATTRIBS_SIZE, nullptr, nullptr, 0),
            VTDIC_ERR_ARGUMENT);
}

TEST(Overlays, MultiFrameBitsFollowEachOther) {
  // Two 3 x 10 frames: 30 bits each, frame 1 from bit 30 on (byte 3, bit 6).
  std::string bits(8, '\0');
  // Numbers the bits as overlay data does, from the lowest bit of each byte: bit 41 is bit 1 of
  // byte 5.
  auto set = [&](uint32_t bit) {
    bits[bit / 8] = static_cast<char>(bits[bit / 8] | 1 << (bit % 8));
  };
  set(0);       // frame 0, row 0, column 0
  set(29);      // frame 0, row 2, column 9
  set(30 + 11); // frame 1, row 1, column 1
  set(30 + 29); // frame 1, row 2, column 9
  VDicomDS ds;
  AddOverlay(ds, 0x6000, 3, 10, bits, "2");
  VtrBitmapList *list = VtrListCreate();
  ASSERT_EQ(ds.GetOverlayBitmapList(0, list, 0, 2, 0), VTDIC_OK);
  struct_VANTRO_Bitmap frame;
  VtrBitmapInit(&frame);
  // Bit 41 lies 11 past the start of frame 1, and with 10 columns that is row 1, column 1.
  ASSERT_EQ(VtrListGetItem(list, 1, &frame), VTR_OK);
  EXPECT_TRUE(Pixel(frame, 1, 1));
  EXPECT_TRUE(Pixel(frame, 9, 2));
  EXPECT_FALSE(Pixel(frame, 0, 0));
  VtrListGetItem(list, 0, &frame);
  EXPECT_TRUE(Pixel(frame, 0, 0));
  EXPECT_TRUE(Pixel(frame, 9, 2));
  EXPECT_FALSE(Pixel(frame, 1, 1));
  // The arguments after the list are the first frame and the number of frames. The refused call
  // has to leave the two frames in the list, since the list is written back below.
  EXPECT_EQ(ds.GetOverlayBitmapList(0, list, 2, 1, 0), VTDIC_ERR_ARGUMENT) << "no frame 2";

  // Written back as a list, the stream is the same bits.
  _DICOMELEMENT *data = ds.FindFirstElement(nullptr, OverlayTag(0x6000, 0x3000), 1);
  // Clears the stored bits, so the comparison can succeed only if the list is really written. The
  // element is looked up before the write and read after it, so the write has to keep using it.
  ds.SetBinaryValue(data, std::string(8, '\0').data(), 8);
  ASSERT_EQ(ds.SetOverlayBitmapList(0, list, 0), VTDIC_OK);
  EXPECT_EQ(ValueOf(ds, data), bits);
  VtrBitmapFree(&frame);
  VtrListDestroy(list);

  // Four bytes hold 32 bits, enough for the 30 of frame 0 though not for both frames, so reading
  // the first frame succeeds. Two bytes hold 16 bits and fail.
  ds.SetBinaryValue(data, bits.data(), 4);
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  EXPECT_EQ(ds.GetOverlayBitmap(0, &bitmap, VTR_BITMAP_RECORD_SIZE, 0), VTDIC_OK);
  VtrBitmapFree(&bitmap);
  ds.SetBinaryValue(data, bits.data(), 2);
  EXPECT_EQ(ds.GetOverlayBitmap(0, &bitmap, VTR_BITMAP_RECORD_SIZE, 0), VTDIC_ERR_READ)
      << "data shorter than the frame is not read past";
  EXPECT_EQ(ds.GetOverlayBitmap(0, &bitmap, 164, 0), VTDIC_ERR_RECORD_SIZE);
}

TEST(Overlays, BitmapsIn) {
  VDicomDS ds;
  // With empty bits AddOverlay stores the attributes alone, and an overlay without data counts as
  // embedded.
  AddOverlay(ds, 0x6000, 2, 3, "");
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  EXPECT_EQ(ds.GetOverlayBitmap(0, &bitmap, VTR_BITMAP_RECORD_SIZE, 0), VTDIC_ERR_OVERLAY_BITMAP)
      << "embedded: no plane of its own";
  VtrBitmapAllocate(&bitmap, 3, 2, 8, VTR_ORDER_RGB, nullptr, 0, VTR_VIEW_TOP_DOWN);
  EXPECT_EQ(ds.SetOverlayBitmap(0, &bitmap, 0), VTDIC_ERR_ARGUMENT) << "an 8-bit bitmap";
  // White, then black: the set pixels show the background and are inverted.
  const uint8_t whiteBlack[8] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  VtrBitmapAllocate(&bitmap, 3, 2, 1, VTR_ORDER_RGB, whiteBlack, 2, VTR_VIEW_TOP_DOWN);
  // 0x5F is 01011111, so inversion leaves pixels 0 and 2 set in row 0 and nothing in row 1. With
  // three columns row 1 begins at bit 3 of the stream, so the first byte is 1 + 4 = 0x05.
  const uint8_t rows[2][4] = {{0x5F, 0, 0, 0}, {0xFF, 0, 0, 0}}; // pixel 0 and 2 of row 0 clear
  VtrPutRow(&bitmap, rows[0], 0, 4);
  VtrPutRow(&bitmap, rows[1], 1, 4);
  ASSERT_EQ(ds.SetOverlayBitmap(0, &bitmap, 0), VTDIC_OK);
  _DICOMELEMENT *data = ds.FindFirstElement(nullptr, OverlayTag(0x6000, 0x3000), 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(static_cast<uint8_t>(ValueOf(ds, data)[0]), 0x05) << "bits 0 and 2 of the stream";
  VtrBitmapFree(&bitmap);
}

TEST(Overlays, Deletion) {
  VDicomDS ds;
  // Takes the first and the last of the sixteen groups and one between them, with gaps, so that
  // overlay numbers and slots differ.
  for (uint32_t group : {0x6000u, 0x6008u, 0x601Eu})
    AddOverlay(ds, group, 2, 2, "\x01\x00");
  EXPECT_EQ(Count(ds), 3u);
  // Number 5 is past the three overlays. Deleting nothing still counts as success.
  EXPECT_EQ(ds.DeleteOverlay(5, 0), VTDIC_OK);
  EXPECT_EQ(Count(ds), 3u);
  // Number 1 is the second overlay present, group 0x6008, and not slot 1.
  ASSERT_EQ(ds.DeleteOverlay(1, 0), VTDIC_OK);
  EXPECT_EQ(Count(ds), 2u);
  EXPECT_EQ(ds.FindFirstElement(nullptr, OverlayTag(0x6008, 0x0010), 0), nullptr);
  Set(ds, OverlayTag(0x6010, 0x0010), "2"); // the count is now 0: groups disagree
  // With the count at 0 a loop over overlay numbers would delete nothing, so the groups themselves
  // have to be cleared.
  vtdic::imaging::DeleteAllOverlays(ds);
  for (uint32_t group : {0x6000u, 0x6010u, 0x601Eu})
    EXPECT_EQ(ds.FindFirstElement(nullptr, OverlayTag(group, 0x0010), 0), nullptr);
}

TEST(Overlays, KernelPlanesOfABitmap) {
  VDicomDS ds;
  Set(ds, VTDIC_TAG(0x0028, 0x0100), "16");
  AddOverlay(ds, 0x6000, 1, 4, "\x09\x00"); // pixels 0 and 3
  AddOverlay(ds, 0x6002, 1, 4, "");         // embedded in bit 15
  // AddOverlay has stored 1 bit allocated and position 0. Set finds those elements and overwrites
  // them, which points the overlay at bit 15 of the 16-bit pixels.
  Set(ds, OverlayTag(0x6002, 0x0100), "16");
  Set(ds, OverlayTag(0x6002, 0x0102), "15");
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  VtrBitmapAllocate(&bitmap, 4, 1, 16, VTR_ORDER_GRAY16, nullptr, 0, VTR_VIEW_TOP_DOWN);
  // The samples use bits 0 to 11, so bit 15 can carry an overlay without being part of a gray
  // value.
  bitmap.lowBit = 0;
  bitmap.highBit = 11;
  const uint16_t samples[4] = {0x8001, 2, 0x8003, 4};
  VtrPutRow(&bitmap, reinterpret_cast<const uint8_t *>(samples), 0, 8);
  // Fills the planes from two sources: plane 0 from the overlay data, plane 1 from bit 15 of
  // pixels 0 and 2. That bit is cleared in the pixels, which turns 0x8001 into 1.
  ASSERT_EQ(vtdic::imaging::LoadOverlaysIntoBitmap(ds, &bitmap, VTR_BITMAP_RECORD_SIZE), VTDIC_OK);
  uint32_t planes = 0;
  VtrGetOverlayCount(&bitmap, &planes);
  ASSERT_EQ(planes, 2u);
  EXPECT_EQ(reinterpret_cast<const uint16_t *>(bitmap.pixels)[0], 1) << "bit 15 moved out";
  struct_VANTRO_Bitmap plane;
  VtrBitmapInit(&plane);
  ASSERT_EQ(VtrGetOverlayImage(&bitmap, 1, &plane), VTR_OK);
  EXPECT_TRUE(Pixel(plane, 0, 0));
  EXPECT_FALSE(Pixel(plane, 1, 0));
  EXPECT_TRUE(Pixel(plane, 2, 0));
  ASSERT_EQ(VtrGetOverlayImage(&bitmap, 0, &plane), VTR_OK);
  EXPECT_TRUE(Pixel(plane, 3, 0));

  // Starts empty, so what is found in it comes from the bitmap's planes. Plane 1 keeps its group
  // 0x6002, and its pixels 0 and 2 become 1 + 4 = 0x05.
  VDicomDS saved;
  ASSERT_EQ(vtdic::imaging::SaveOverlaysFromBitmap(saved, &bitmap), VTDIC_OK);
  EXPECT_EQ(Count(saved), 2u);
  _DICOMELEMENT *data = saved.FindFirstElement(nullptr, OverlayTag(0x6002, 0x3000), 1);
  ASSERT_NE(data, nullptr) << "the embedded overlay is written as a plane of its own";
  EXPECT_EQ(static_cast<uint8_t>(ValueOf(saved, data)[0]), 0x05);
  EXPECT_EQ(vtdic::imaging::LoadOverlaysIntoBitmap(ds, nullptr, VTR_BITMAP_RECORD_SIZE),
            VTDIC_ERR_NULL_RECORD);
  VtrBitmapFree(&plane);
  VtrBitmapFree(&bitmap);
}

} // namespace
