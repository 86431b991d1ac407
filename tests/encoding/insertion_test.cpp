// Where inserted frames go and what refusals leave: frames before, between and after those
// present in native and RLE data, the transfer syntax kept under frames, the offset table of
// a single short item, the root-level pixel data when no element is given, the attributes of
// a first frame, and every refusal leaving the data set exactly as it was.
#include <gtest/gtest.h>

#include <string>

#include <vtr/lists.h>

#include "encoding_test_util.h"
#include "imaging_test_util.h"
#include "tree_dump.h"

namespace {

using namespace imagingtest;
using namespace encodingtest;

constexpr uint32_t kNumberOfFrames = VTDIC_TAG(0x0028, 0x0008);

// A 2 x 2 8-bit gray bitmap whose samples are all `value`.
void Gray(Bitmap &bitmap, uint8_t value, int32_t size = 2) {
  MakeBitmap(bitmap, size, size, 8, Bytes(size_t(size) * size, value));
}

// Inserts with the remaining options at 0 and without a callback. The result code is handed back,
// so that tests can check refusals as well as successes.
uint16_t Insert(VDicomDS &ds, Bitmap &bitmap, uint32_t frame, int32_t compression,
                int32_t photometric = 1, _DICOMELEMENT *element = nullptr) {
  return ds.InsertImage(element, &bitmap.record, frame, compression, photometric, 0, 0, 0,
                        nullptr, nullptr);
}

// Three frames of values 10, 20, 30 in the compression, then one of 99 at `at`. With `table`
// the encapsulated element's offset table has entries first (a fourth frame inserted and
// deleted again writes them); otherwise it stays empty.
struct PlaceCase {
  const char *what;
  // In these cases 0 is native, 1 is RLE and 2 is lossless JPEG.
  int32_t compression;
  bool table;
  uint32_t at;
  std::vector<uint8_t> order; // the first sample of every frame afterwards
};

class Placement : public testing::TestWithParam<PlaceCase> {};

// Fills the data set, inserts the 99 and then checks three things that must agree: the order of
// the decoded frames, Number of Frames, and the offset table or the length of the pixel data.
TEST_P(Placement, FramesInOrderWithTheirCount) {
  const PlaceCase &c = GetParam();
  VDicomDS ds;
  for (uint8_t value : {10, 20, 30}) {
    Bitmap bitmap;
    Gray(bitmap, value);
    // Frame 99 is far past the end, so every bitmap is appended.
    ASSERT_EQ(Insert(ds, bitmap, 99, c.compression), VTDIC_OK);
  }
  Bitmap bitmap;
  Gray(bitmap, 99);
  if (c.table) {
    // Frame numbers count from 0, so 3 appends a fourth frame and the deletion takes that same
    // frame away. Three frames remain, now with a filled offset table.
    ASSERT_EQ(Insert(ds, bitmap, 3, c.compression), VTDIC_OK);
    ASSERT_EQ(ds.DeleteImage(nullptr, 3, 1), VTDIC_OK);
  }
  ASSERT_EQ(Insert(ds, bitmap, c.at, c.compression), VTDIC_OK);
  // One sample stands for its frame because Gray fills a bitmap with a single value. An empty
  // frame gives 0, which no case expects.
  std::vector<uint8_t> order;
  for (const Bytes &frame : StoredFrames(ds))
    order.push_back(frame.empty() ? 0 : frame[0]);
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(Number(ds, kNumberOfFrames), 4);
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  if (c.compression) { // one offset table entry per frame, or none
    // The first item of encapsulated pixel data is the offset table, with 4 bytes per frame: 16
    // for four frames. A table that was empty must stay empty, since entries for only some of the
    // frames would be wrong.
    _DICOMELEMENT *table = ds.GetChildElement(pixelData, 1);
    EXPECT_EQ(table->length, c.table ? 16u : 0u);
  } else {
    // Four frames of 2 x 2 one-byte samples, with nothing left over between them.
    EXPECT_EQ(pixelData->length, 16u);
  }
}

// The new frame takes the number asked for and later ones move up: at 2 the order is 10, 20, 99,
// 30. A number at or past the count appends.
const PlaceCase kPlaceCases[] = {
    {"native first", 0, false, 0, {99, 10, 20, 30}},
    {"native middle", 0, false, 2, {10, 20, 99, 30}},
    {"native past the end", 0, false, 7, {10, 20, 30, 99}},
    {"RLE first", 1, false, 0, {99, 10, 20, 30}},
    {"RLE middle", 1, false, 1, {10, 99, 20, 30}},
    {"RLE past the end", 1, false, 3, {10, 20, 30, 99}},
    {"RLE first with table", 1, true, 0, {99, 10, 20, 30}},
    {"RLE middle with table", 1, true, 2, {10, 20, 99, 30}},
    {"RLE past the end with table", 1, true, 9, {10, 20, 30, 99}},
    {"JPEG lossless middle with table", 2, true, 1, {10, 99, 20, 30}},
    {"JPEG lossless past the end", 2, false, 5, {10, 20, 30, 99}},
};

INSTANTIATE_TEST_SUITE_P(Frames, Placement, testing::ValuesIn(kPlaceCases), CaseName<PlaceCase>);

TEST(FirstFrame, EightBitGrayAttributes) {
  VDicomDS ds;
  Bitmap bitmap;
  Gray(bitmap, 7);
  ASSERT_EQ(Insert(ds, bitmap, 0, 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), "MONOCHROME2");
  EXPECT_EQ(Number(ds, VTDIC_TAG(0x0028, 0x0100)), 8);
  EXPECT_EQ(Number(ds, VTDIC_TAG(0x0028, 0x0101)), 8);
  EXPECT_EQ(Number(ds, VTDIC_TAG(0x0028, 0x0102)), 7);
  EXPECT_EQ(Number(ds, VTDIC_TAG(0x0028, 0x0002)), 1);
  // Planar Configuration belongs only to images with more than one sample per pixel, so a gray
  // frame must not have it.
  EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0006), 1), nullptr);
  EXPECT_EQ(Number(ds, kNumberOfFrames), 1);
}

TEST(FirstFrame, RgbRleSegmentsHoldRedFirst) {
  VDicomDS ds;
  Bitmap bitmap; // BGR: blue 1, green 2, red 3
  MakeBitmap(bitmap, 1, 1, 24, {1, 2, 3});
  ASSERT_EQ(Insert(ds, bitmap, 0, 1, 3), VTDIC_OK);
  uint32_t size = 0;
  ASSERT_EQ(ds.GetFrameBinaryData(nullptr, 0, nullptr, &size), VTDIC_OK);
  Bytes item(size);
  ASSERT_EQ(ds.GetFrameBinaryData(nullptr, 0, item.data(), &size), VTDIC_OK);
  // The RLE header takes 64 bytes, and each of the three segments holds a control byte and one
  // sample.
  ASSERT_GE(item.size(), 64u + 6);
  EXPECT_EQ(item[0], 3); // segments
  // Segment offsets are 32-bit little-endian numbers after the segment count. The two low bytes
  // are enough for the expected 64, right behind the header.
  const uint32_t first = item[4] | item[5] << 8;
  EXPECT_EQ(first, 64u);
  EXPECT_EQ(item[first + 1], 3); // a literal of one byte: red
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), "RGB");
}

TEST(FirstFrame, SixteenBitRleHighBytesFirst) {
  VDicomDS ds;
  Bitmap bitmap;
  // One sample of value 0x1234, its low byte first in memory.
  MakeBitmap(bitmap, 1, 1, 16, {0x34, 0x12});
  ASSERT_EQ(Insert(ds, bitmap, 0, 1), VTDIC_OK);
  // Larger than the coded frame; the size passed in is the room available.
  Bytes item(80);
  uint32_t size = uint32_t(item.size());
  ASSERT_EQ(ds.GetFrameBinaryData(nullptr, 0, item.data(), &size), VTDIC_OK);
  EXPECT_EQ(item[0], 2);
  // RLE puts the high bytes of all samples in the first segment. Byte 64 is the control byte, so
  // the 0x12 follows at 65.
  EXPECT_EQ(item[65], 0x12);
}

TEST(FirstFrame, WhiteThenBlackPaletteStoresBlackAsZero) {
  VDicomDS ds;
  Bitmap bitmap;
  const uint8_t whiteBlack[8] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  // In the bitmap the first pixel is the highest bit: pixels 0 to 3 and 15 have index 1, black,
  // and pixels 4 to 14 have index 0, white. Storing black as 0 therefore turns the bits over as
  // well as reversing their order in each byte.
  MakeBitmap(bitmap, 16, 1, 1, {0xF0, 0x01}, whiteBlack, 2);
  ASSERT_EQ(Insert(ds, bitmap, 0, 0), VTDIC_OK);
  const std::vector<Bytes> frames = StoredFrames(ds);
  ASSERT_EQ(frames.size(), 1u);
  // Pixels 4 to 14 were white: their bits are set, the first pixel in the lowest bit.
  EXPECT_EQ(frames[0], (Bytes{0xF0, 0x7F}));
}

TEST(LaterFrame, ResizedToTheFirstFrame) {
  VDicomDS ds;
  Bitmap first, second;
  Gray(first, 5, 4);
  Gray(second, 9, 2);
  ASSERT_EQ(Insert(ds, first, 0, 0), VTDIC_OK);
  ASSERT_EQ(Insert(ds, second, 1, 0), VTDIC_OK);
  const std::vector<Bytes> frames = StoredFrames(ds);
  ASSERT_EQ(frames.size(), 2u);
  // The 2 x 2 bitmap has grown to 4 x 4, hence 16 bytes. Its samples are all equal, so scaling
  // leaves the value 9.
  EXPECT_EQ(frames[1], Bytes(16, 9));
}

TEST(LaterFrame, PagesOfSingleBitSecondaryCaptureAndNoStaleRange) {
  VDicomDS ds;
  // The class UID is set before the first frame, so that the insertions can see it: Multi-frame
  // Single Bit Secondary Capture.
  Set(ds, VTDIC_TAG(0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.7.1");
  for (int i = 0; i < 3; ++i) {
    Bitmap bitmap;
    MakeBitmap(bitmap, 16, 1, 1, {0xF0, uint8_t(i)});
    ASSERT_EQ(Insert(ds, bitmap, 9, 0), VTDIC_OK);
  }
  int32_t pages[4] = {};
  // Page Number Vector must grow with every insertion: three frames, three values, counted from 1.
  EXPECT_EQ(ds.FindGetValue(nullptr, VTDIC_TAG(0x0018, 0x2001), pages, 0, 4, VTDIC_VALUE_LONG),
            3u);
  EXPECT_EQ(pages[0], 1);
  EXPECT_EQ(pages[2], 3);
  // Frame Increment Pointer holds a tag as its value, here that of the page vector.
  EXPECT_EQ(Number(ds, VTDIC_TAG(0x0028, 0x0009)), int32_t(VTDIC_TAG(0x0018, 0x2001)));

  // A gray first frame with its value range; a second frame of other values drops it.
  VDicomDS gray;
  Bitmap first, second;
  Gray(first, 3);
  Gray(second, 200);
  ASSERT_EQ(gray.InsertImage(nullptr, &first.record, 0, 0, 1, 0, 0, VTDIC_INSERT_GRAY_WINDOW,
                             nullptr, nullptr),
            VTDIC_OK);
  // Makes sure the largest pixel value was written at all; without this the checks for its absence
  // below would prove nothing.
  EXPECT_NE(gray.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0107), 1), nullptr);
  // The value 200 lies outside the range recorded for a frame of 3s, so keeping the old smallest
  // and largest values would misdescribe the pixels.
  ASSERT_EQ(Insert(gray, second, 1, 0), VTDIC_OK);
  EXPECT_EQ(gray.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0106), 1), nullptr);
  EXPECT_EQ(gray.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0107), 1), nullptr);
}

// The overlay planes a bitmap carries (as GetImage loads them) are stored with the frame only
// when the insertion asks for them.
TEST(FirstFrame, OverlayPlanesOnlyWhenAsked) {
  VDicomDS source;
  SetLayout(source, 2, 8, 8, 8, 7);
  NativePixels(source, std::string(16, '\x40'));
  const std::string plane("\x81\x3C", 2); // pixels 0 and 7 of row 0, 2 to 5 of row 1
  AddOverlay(source, 0x6000, 2, 8, plane);
  Bitmap bitmap;
  ASSERT_EQ(source.GetImage(nullptr, &bitmap.record, VTR_BITMAP_RECORD_SIZE, 0, 0, 0,
                            VTDIC_LOAD_OVERLAYS, nullptr, nullptr),
            VTDIC_OK);
  // The same loaded bitmap goes in both times, so the flag alone decides whether the plane is
  // stored.
  for (const unsigned int flags : {0u, VTDIC_INSERT_OVERLAYS}) {
    SCOPED_TRACE(flags);
    VDicomDS copy;
    ASSERT_EQ(copy.InsertImage(nullptr, &bitmap.record, 0, 0, 1, 0, 0, flags, nullptr, nullptr),
              VTDIC_OK);
    _DICOMELEMENT *stored = copy.FindFirstElement(nullptr, VTDIC_TAG(0x6000, 0x3000), 1);
    if (!flags) {
      EXPECT_EQ(stored, nullptr);
      continue;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(ValueOf(copy, stored), plane);
    EXPECT_EQ(Number(copy, VTDIC_TAG(0x6000, 0x0010)), 2);
    EXPECT_EQ(Number(copy, VTDIC_TAG(0x6000, 0x0011)), 8);
    // Overlay Origin counts from 1, so 1 and 1 mean the top left pixel. Starting from zeros lets a
    // missing origin fail.
    int16_t origin[2] = {};
    EXPECT_EQ(copy.FindGetValue(nullptr, VTDIC_TAG(0x6000, 0x0050), origin, 0, 2,
                                VTDIC_VALUE_SHORT),
              2u);
    EXPECT_EQ(origin[0], 1);
    EXPECT_EQ(origin[1], 1);
  }
}

// One transfer syntax covers the whole data set, so a frame in another compression cannot join
// those present. The request succeeds, but the second frame is stored in the existing form.
TEST(TransferSyntax, NeverChangesUnderFrames) {
  VDicomDS ds;
  Bitmap bitmap;
  Gray(bitmap, 1);
  ASSERT_EQ(Insert(ds, bitmap, 0, 0), VTDIC_OK);
  ASSERT_EQ(Insert(ds, bitmap, 1, 1), VTDIC_OK); // RLE asked: the frames stay native
  int32_t compression = -1;
  ds.GetTS(nullptr, &compression);
  EXPECT_EQ(compression, 0);
  EXPECT_EQ(StoredFrames(ds), std::vector<Bytes>(2, Bytes(4, 1)));
}

TEST(TransferSyntax, BigEndianDataSetStoresUncompressed) {
  VDicomDS ds;
  // Encapsulated frames exist in DICOM only with little-endian transfer syntaxes, so the RLE asked
  // for below cannot be honoured here.
  ds.InitDS(0xFFFF, VTDIC_DS_PART10 | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  Bitmap bitmap;
  Gray(bitmap, 3);
  ASSERT_EQ(Insert(ds, bitmap, 0, 1), VTDIC_OK);
  int32_t compression = -1;
  ds.GetTS(nullptr, &compression);
  EXPECT_EQ(compression, 0);
  // Encapsulated pixel data has an undefined length; a defined one shows that the frame is stored
  // natively.
  EXPECT_NE(vtdic::imaging::RootPixelData(ds)->length, VTDIC_UNDEFINED_LENGTH);
}

TEST(OffsetTable, ASingleShortItemStaysTheTable) {
  VDicomDS ds;
  SetLayout(ds, 2, 2, 8, 8, 7);
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 1);
  // Pixel data with an empty offset table and no frame. The single item could be mistaken for a
  // frame, and the insertion must add its frame after it.
  _DICOMELEMENT *pixelData = EncapsulatedPixels(ds, "", {});
  Bitmap bitmap;
  Gray(bitmap, 4);
  ASSERT_EQ(Insert(ds, bitmap, 0, 1), VTDIC_OK);
  _DICOMELEMENT *table = ds.GetChildElement(pixelData, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->length, 0u); // still the (empty) table
  _DICOMELEMENT *frame = ds.GetNextElement(table, 1, 1);
  ASSERT_NE(frame, nullptr);
  // Exactly two items, the table and the frame; a second table would show up here.
  EXPECT_EQ(ds.GetNextElement(frame, 1, 1), nullptr);
  EXPECT_EQ(StoredFrames(ds), std::vector<Bytes>(1, Bytes(4, 4)));
}

TEST(NoElement, ActsOnTheRootPixelDataNotAnIcon) {
  VDicomDS ds;
  // An Icon Image Sequence with its own layout and pixel data, while the root level has no pixel
  // data yet. A search through the whole tree would find the icon first.
  _DICOMELEMENT *icons = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0088, 0x0200), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(icons, 1, kItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *rows = ds.InsertElement(item, 1, VTDIC_TAG(0x0028, 0x0010), 0, 0, 0);
  SetLayout(ds, 1, 2, 8, 8, 7, 1, "MONOCHROME2", rows);
  _DICOMELEMENT *icon = NativePixels(ds, "ab", rows);
  Bitmap bitmap;
  Gray(bitmap, 6);
  // Frame 5 of a root image that does not exist yet simply becomes its first frame.
  ASSERT_EQ(Insert(ds, bitmap, 5, 0), VTDIC_OK);
  ASSERT_NE(vtdic::imaging::RootPixelData(ds), nullptr);
  EXPECT_EQ(ds.GetCountImage(icon), 1u);
  EXPECT_EQ(icon->length, 2u);
  // Setting an image replaces what is there, so the root count stays 1; the icon's pixel data must
  // survive that replacement too.
  ASSERT_EQ(ds.SetImage(nullptr, &bitmap.record, 0, 1, 0, 0, 0, nullptr, nullptr), VTDIC_OK);
  EXPECT_TRUE(ds.ExistsElement(icon));
  EXPECT_EQ(ds.GetCountImage(vtdic::imaging::RootPixelData(ds)), 1u);
}

// Lets the first row pass and stops at the second, so the insertion is broken off with work
// already done. The 77 is expected back as the result of InsertImage.
int StopAtSecondRow(struct_VANTRO_Bitmap *, uint8_t *, int32_t row, uint32_t, void *) {
  return row == 1 ? 77 : 1;
}

// Each refusal on a data set holding one native 2 x 2 frame, or the layout the case sets.
struct RefusalCase {
  const char *what;
  const char *layout; // "planar", "ybr", "icon" or "" (one native gray frame)
  int32_t compression, photometric, bits;
  bool badRecord, nullBitmap, stop;
  uint16_t result;
  // Has a default, so only the signed case at the end of the table needs to name it.
  bool signedSamples = false; // a 16-bit bitmap of signed samples instead
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Sets up the data set, dumps it, tries the insertion and dumps it again. Equal dumps show that
// neither an attribute nor a frame was left behind, also when the refusal comes in the middle of
// the rows.
TEST_P(Refusals, LeaveTheDataSetAsItWas) {
  const RefusalCase &c = GetParam();
  VDicomDS ds;
  // The layout "palette" leaves the data set empty, and gray cases use it too when they need a
  // first frame; an empty name inserts one gray frame of 8s.
  const std::string layout = c.layout;
  if (layout == "planar" || layout == "ybr") {
    SetLayout(ds, 1, 1, 8, 8, 7, 3, layout == "ybr" ? "YBR_FULL" : "RGB");
    Set(ds, VTDIC_TAG(0x0028, 0x0006), layout == "planar" ? "1" : "0");
    NativePixels(ds, "abc\0", nullptr);
  } else if (layout == "palette") {
    // nothing: a first frame
  } else {
    Bitmap first;
    Gray(first, 8);
    ASSERT_EQ(Insert(ds, first, 0, 0), VTDIC_OK);
  }
  const std::vector<std::string> before = rw::Dump(ds);
  Bitmap bitmap;
  Gray(bitmap, 2);
  // The bits of a case are also passed to InsertImage; the value 1 additionally swaps the bitmap
  // for a 1-bit one.
  if (c.bits == 1)
    MakeBitmap(bitmap, 8, 1, 1, {0x0F});
  if (c.signedSamples) {
    Bitmap words;
    MakeBitmap(words, 2, 2, 16, Bytes(8, 0x80));
    // MakeBitmap has no argument for signed samples, so the flag is set on the record by hand.
    words.record.flags |= VTR_BITMAP_SIGNED;
    VtrBitmapCopy(&bitmap.record, &words.record);
  }
  if (c.badRecord)
    bitmap.record.size = 12;
  const uint16_t result =
      ds.InsertImage(nullptr, c.nullBitmap ? nullptr : &bitmap.record, 0, c.compression,
                     c.photometric, c.bits, 0, 0, c.stop ? StopAtSecondRow : nullptr, nullptr);
  // The true size is put back before the checks, so that the record is whole again when the
  // destructor hands it to VtrBitmapFree.
  if (c.badRecord)
    bitmap.record.size = VTR_BITMAP_RECORD_SIZE;
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(rw::Dump(ds), before);
}

// The planar and YBR_FULL cases pass the same arguments and differ only in the frames already
// present, which decide between the two errors. The cases with layout "palette" are refused as
// first frames, by their arguments and bitmap alone.
const RefusalCase kRefusalCases[] = {
    {"callback stops", "", 0, 1, 0, false, false, true, 77},
    {"null bitmap", "", 0, 1, 0, false, true, false, VTDIC_ERR_NULL_RECORD},
    {"record of another size", "", 0, 1, 0, true, false, false, VTDIC_ERR_RECORD_SIZE_WRITE},
    {"JPEG-LS", "", 4, 1, 0, false, false, false, VTDIC_ERR_COMPRESSION},
    {"MPEG-2", "", 8, 1, 0, false, false, false, VTDIC_ERR_COMPRESSION},
    {"planar configuration 1", "planar", 0, 3, 0, false, false, false, VTDIC_ERR_BITMAP},
    {"YBR_FULL frames", "ybr", 0, 3, 0, false, false, false, VTDIC_ERR_PHOTOMETRIC},
    {"palette lossy JPEG", "palette", 3, 2, 0, false, false, false, VTDIC_ERR_PHOTOMETRIC},
    {"palette lossy JPEG 2000", "palette", 7, 2, 0, false, false, false, VTDIC_ERR_PHOTOMETRIC},
    {"1 bit RLE", "palette", 1, 1, 1, false, false, false, VTDIC_ERR_COMPRESSION},
    {"photometric 4", "palette", 0, 4, 0, false, false, false, VTDIC_ERR_ARGUMENT},
    {"bits 7", "palette", 0, 1, 7, false, false, false, VTDIC_ERR_ARGUMENT},
    {"signed samples lossy JPEG", "palette", 3, 1, 0, false, false, false, VTDIC_ERR_ARGUMENT,
     true},
};

INSTANTIATE_TEST_SUITE_P(Insertions, Refusals, testing::ValuesIn(kRefusalCases),
                         CaseName<RefusalCase>);

TEST(Lists, EveryBitmapInTurnAndNothingLeftOnFailure) {
  VDicomDS ds;
  VtrBitmapList *list = VtrListCreate();
  // Each bitmap is freed at the end of its turn, yet the frames 1, 2 and 3 come out below: the
  // list does not depend on the original records.
  for (uint8_t value : {1, 2, 3}) {
    Bitmap bitmap;
    Gray(bitmap, value);
    ASSERT_EQ(VtrListAppend(list, &bitmap.record), VTR_OK);
  }
  ASSERT_EQ(ds.SetImageList(nullptr, list, 1, 1, 0, 0, 0), VTDIC_OK);
  EXPECT_EQ(StoredFrames(ds), (std::vector<Bytes>{Bytes(4, 1), Bytes(4, 2), Bytes(4, 3)}));
  // Goes in at frame 1 of three, so the count doubles to 6.
  ASSERT_EQ(ds.InsertImageList(nullptr, list, 1, 1, 1, 0, 0, 0), VTDIC_OK);
  EXPECT_EQ(Number(ds, kNumberOfFrames), 6);
  VtrBitmapList *bad = VtrListCreate();
  Bitmap good, odd;
  Gray(good, 5);
  MakeBitmap(odd, 8, 1, 1, {0xFF}); // 1 bit: an RLE frame cannot be made from it
  ASSERT_EQ(VtrListAppend(bad, &good.record), VTR_OK);
  ASSERT_EQ(VtrListAppend(bad, &odd.record), VTR_OK);
  // The 8-bit frames already present set the format, so the 1-bit bitmap is converted to it. As a
  // first frame the same kind of bitmap is refused for RLE, as the "1 bit RLE" case shows.
  EXPECT_EQ(ds.InsertImageList(nullptr, bad, 2, 1, 1, 0, 0, 0), VTDIC_OK); // converted to 8 bits
  EXPECT_EQ(Number(ds, kNumberOfFrames), 8);
  // A list item that cannot be read fails; the frames inserted before it go again.
  const std::vector<std::string> before = rw::Dump(ds);
  Bitmap empty; // no pixels
  // The list accepts a record without pixels, so the failure comes only when the insertion reaches
  // it as the third item, after two frames have gone in.
  ASSERT_EQ(VtrListAppend(bad, &empty.record), VTR_OK);
  EXPECT_EQ(ds.InsertImageList(nullptr, bad, 0, 1, 1, 0, 0, 0), VTDIC_ERR_BITMAP);
  // The whole dump is compared, not just the frame count, so attributes changed by the two frames
  // must be restored as well.
  EXPECT_EQ(rw::Dump(ds), before);
  VtrListDestroy(bad);
  VtrListDestroy(list);
}

} // namespace
