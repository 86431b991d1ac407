// Frames loaded into kernel bitmaps: the row formats of every photometric interpretation and
// layout on small native frames, the palettes, the row callback, the load flags, bitmap lists,
// and real files of every compression.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>
#include <vtr/lists.h>
#include <vtr/rows.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"
#include "imaging_test_util.h"
#include "peer_tools.h"

namespace {

using namespace imagingtest;
using Bytes = std::vector<uint8_t>;

// A bitmap record released after the test.
struct Bitmap {
  // Zeroed first and then initialised by the constructor, so the destructor can free it even when
  // a load failed or never ran.
  struct_VANTRO_Bitmap record{};
  Bitmap() { VtrBitmapInit(&record); }
  ~Bitmap() { VtrBitmapFree(&record); }
  // Returns only the number of bytes asked for, which lets callers leave out the padding at the
  // end of a row.
  Bytes Row(int32_t row, uint32_t bytes) const {
    Bytes out(bytes);
    VtrGetRow(&record, out.data(), row, bytes);
    return out;
  }
  // Entries are four bytes apart. The first component is enough because the components of a gray
  // entry are equal.
  uint8_t PaletteGray(uint32_t entry) const { return record.palette[4 * entry]; }
};

// Covers the plain case: null element, full record size and no row callback. Tests of the record
// size or the callback call GetImage directly.
uint16_t Load(VDicomDS &ds, Bitmap &bitmap, uint32_t frame = 0, unsigned int flags = 0) {
  return ds.GetImage(nullptr, &bitmap.record, VTR_BITMAP_RECORD_SIZE, frame, 0, 0, flags, nullptr,
                     nullptr);
}

struct RowCase {
  const char *what;
  int rows, columns, allocated, stored, high, samples;
  const char *photometric;
  int pixelRepresentation, planar;
  // The stored bytes exactly as they go into Pixel Data. Values containing zero bytes need the
  // string constructor with a length, or they would end at the first zero.
  std::string pixels;
  int bitsPerPixel;
  Bytes firstRow; // the bitmap's first row, without padding
};

class RowFormats : public testing::TestWithParam<RowCase> {};

TEST_P(RowFormats, FirstRowAsExpected) {
  const RowCase &c = GetParam();
  VDicomDS ds;
  SetLayout(ds, c.rows, c.columns, c.allocated, c.stored, c.high, c.samples, c.photometric);
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(c.pixelRepresentation));
  // Planar Configuration belongs only to data with several samples per pixel, so gray cases leave
  // it out.
  if (c.samples > 1)
    Set(ds, VTDIC_TAG(0x0028, 0x0006), std::to_string(c.planar));
  NativePixels(ds, c.pixels);
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  EXPECT_EQ(bitmap.record.bitsPerPixel, c.bitsPerPixel);
  // The expected row sets how many bytes are read, so its length must cover the pixels and nothing
  // after them.
  EXPECT_EQ(bitmap.Row(0, static_cast<uint32_t>(c.firstRow.size())), c.firstRow);
}

// Signed 8-bit samples have the top bit inverted, so -1 (0xFF) becomes 0x7F. In the 1-bit case
// 0x3D read from its lowest bit gives 1, 0, 1 for row 0, stored highest bit first as 0xA0; row 1
// starts at bit 3 of the same byte. The 32-bit values -1, 0, 1 spread over 0 to 0xFFFF. Colour
// rows are blue, green, red: YBR 0, 128, 255 gives red 1.402 * 127 = 178, and CMYK 0, 0x40, 0xFF,
// 0x10 gives red 255 - 0 - 16 = 0xEF, with blue clamped at 0.
const RowCase kRowCases[] = {
    {"gray 8", 1, 3, 8, 8, 7, 1, "MONOCHROME2", 0, 0, "\x01\x80\xFF", 8, {1, 0x80, 0xFF}},
    {"gray 8 signed offset", 1, 2, 8, 8, 7, 1, "MONOCHROME2", 1, 0, "\xFF\x01", 8, {0x7F, 0x81}},
    {"gray 6 of 8 masked", 1, 2, 8, 6, 5, 1, "MONOCHROME2", 0, 0, "\xC1\x3F", 8, {1, 0x3F}},
    {"gray 1 bit, a stream across rows", 2, 3, 1, 1, 0, 1, "MONOCHROME2", 0, 0, "\x3D", 1, {0xA0}},
    {"gray 1 bit MONOCHROME1 on the 8-bit path",
     2,
     3,
     1,
     1,
     0,
     1,
     "MONOCHROME1",
     0,
     0,
     "\x3D",
     8,
     {1, 0, 1}},
    {"gray 12 in 16",
     1,
     2,
     16,
     12,
     11,
     1,
     "MONOCHROME2",
     0,
     0,
     std::string("\xFF\x0F\x01\xF0", 4),
     16,
     {0xFF, 0x0F, 0x01, 0xF0}},
    {"gray 12 in 16 signed: bit 11 inverted",
     1,
     2,
     16,
     12,
     11,
     1,
     "MONOCHROME2",
     1,
     0,
     std::string("\xFF\x0F\x01\x00", 4),
     16,
     {0xFF, 0x07, 0x01, 0x08}},
    {"gray 32 signed reduced with signed order",
     1,
     3,
     32,
     32,
     31,
     1,
     "MONOCHROME2",
     1,
     0,
     std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x01\x00\x00\x00", 12),
     16,
     {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF}},
    {"RGB interleaved",
     1,
     2,
     8,
     8,
     7,
     3,
     "RGB",
     0,
     0,
     "\x01\x02\x03\x04\x05\x06",
     24,
     {3, 2, 1, 6, 5, 4}},
    {"RGB planar",
     1,
     2,
     8,
     8,
     7,
     3,
     "RGB",
     0,
     1,
     "\x01\x04\x02\x05\x03\x06",
     24,
     {3, 2, 1, 6, 5, 4}},
    {"RGB 16 keeps its top bits",
     1,
     1,
     16,
     16,
     15,
     3,
     "RGB",
     0,
     0,
     std::string("\x00\x12\x00\x34\xFF\x56", 6),
     24,
     {0x56, 0x34, 0x12}},
    {"YBR_FULL full range",
     1,
     2,
     8,
     8,
     7,
     3,
     "YBR_FULL",
     0,
     0,
     std::string("\x80\x80\x80\x00\x80\xFF", 6),
     24,
     {128, 128, 128, 0, 0, 178}},
    {"RGB 24 bits allocated: three bytes a sample",
     1,
     2,
     24,
     24,
     23,
     3,
     "RGB",
     0,
     0,
     std::string("\xCC\xBB\xAA\x00\x00\x11\x00\x00\x22\x00\x00\x33\x00\x00\x44\x00\x00\x55", 18),
     24,
     {0x22, 0x11, 0xAA, 0x55, 0x44, 0x33}},
    {"CMYK",
     1,
     1,
     8,
     8,
     7,
     4,
     "CMYK",
     0,
     0,
     std::string("\x00\x40\xFF\x10", 4),
     24,
     {0, 0xAF, 0xEF}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, RowFormats, testing::ValuesIn(kRowCases), CaseName<RowCase>);

// Packed 12-bit samples as the standard lays them out: each pair of samples a, b in three bytes,
// a's low 8 bits, then a's high 4 bits below b's low 4 bits, then b's high 8 bits, the pairs
// following each other across rows (and an odd last sample in the low 12 bits of its word).
std::string Packed12(const std::vector<uint16_t> &values) {
  std::string bytes;
  for (size_t i = 0; i < values.size(); i += 2) {
    // An odd last sample has no partner; zero stands in for b so that the high half of the second
    // byte is clear.
    const uint16_t a = values[i], b = i + 1 < values.size() ? values[i + 1] : 0;
    bytes += static_cast<char>(a & 0xFF);
    // The shift binds tighter than the or. For a = 0x0A5 and b = 0x398 the three bytes are A5, 80,
    // 39.
    bytes += static_cast<char>((a >> 8) | (b & 0x0F) << 4);
    // Without a partner only two bytes are written, so 15 samples take 7 * 3 + 2 = 23 bytes.
    if (i + 1 < values.size())
      bytes += static_cast<char>(b >> 4);
  }
  return bytes;
}

struct PackedCase {
  const char *what;
  int rows, columns, frames, stored, pixelRepresentation;
};

class PackedTwelveBits : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedTwelveBits, EverySampleOfEveryFrameAsStored) {
  const PackedCase &c = GetParam();
  const int pixels = c.rows * c.columns;
  // All frames share one array, indexed by frame, then row, then column, which is also the order
  // in which they are packed.
  std::vector<uint16_t> values(static_cast<size_t>(pixels * c.frames));
  for (size_t i = 0; i < values.size(); ++i) // every bit pattern of both nibble halves
    values[i] = static_cast<uint16_t>((i * 0x2F3 + 0x0A5) & ((1u << c.stored) - 1));
  VDicomDS ds;
  SetLayout(ds, c.rows, c.columns, 12, c.stored, c.stored - 1);
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(c.pixelRepresentation));
  Set(ds, VTDIC_TAG(0x0028, 0x0008), std::to_string(c.frames));
  // The whole array is packed as one stream. In the case of three frames each has 20 samples, or
  // 30 bytes, so frame 1 starts at byte 30.
  _DICOMELEMENT *pixelData = NativePixels(ds, Packed12(values));
  _IMAGEINFO info;
  ASSERT_EQ(vtdic::imaging::Describe(ds, pixelData, info, false), VTDIC_OK);
  // Rounded up to whole bytes: 15 samples are 180 bits and give 23 bytes, 7 samples are 84 bits
  // and give 11.
  EXPECT_EQ(info.frameSize, uint64_t(pixels * 12 + 7) / 8) << "a frame is 1.5 bytes a sample";
  EXPECT_EQ(info.frameCount, c.frames);
  // Signed samples come out with their highest stored bit inverted, which keeps their order when
  // read as unsigned: with 12 bits, -2048 (0x800) becomes 0 and 0 becomes 0x800. For unsigned
  // samples the mask is 0 and changes nothing.
  const uint16_t sign = c.pixelRepresentation ? uint16_t(1u << (c.stored - 1)) : 0;
  for (int frame = 0; frame < c.frames; ++frame) {
    Bitmap bitmap;
    ASSERT_EQ(Load(ds, bitmap, static_cast<uint32_t>(frame)), VTDIC_OK);
    ASSERT_EQ(bitmap.record.bitsPerPixel, 16);
    for (int row = 0; row < c.rows; ++row) {
      const Bytes words = bitmap.Row(row, static_cast<uint32_t>(2 * c.columns));
      for (int x = 0; x < c.columns; ++x) {
        const uint16_t expected = values[size_t(frame * pixels + row * c.columns + x)] ^ sign;
        // Bitmap words are little endian, so the second byte is the high one.
        EXPECT_EQ(words[size_t(2 * x)] | words[size_t(2 * x + 1)] << 8, expected)
            << "frame " << frame << " row " << row << " column " << x;
      }
    }
  }
}

// With five columns, row 1 starts at bit 60, in the middle of byte 7 and on the second sample of a
// pair, so a reader that restarts at each row would go wrong.
const PackedCase kPackedCases[] = {
    {"odd columns, rows not on a word", 3, 5, 1, 12, 0},
    {"one column, odd sample count", 7, 1, 1, 12, 0},
    {"frames following each other", 4, 5, 3, 12, 0},
    {"signed", 2, 3, 2, 12, 1},
    {"10 of 12 bits", 3, 3, 1, 10, 0},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PackedTwelveBits, testing::ValuesIn(kPackedCases),
                         CaseName<PackedCase>);

TEST(GrayPalettes, WindowInModalityUnitsAndMonochrome1) {
  VDicomDS ds;
  SetLayout(ds, 1, 1, 8, 8, 7);
  // The image has one pixel; the second byte only makes the value's length even. The palette
  // checks do not read the pixel.
  NativePixels(ds, "aa");
  Set(ds, VTDIC_TAG(0x0028, 0x1052), "-100"); // intercept
  Set(ds, VTDIC_TAG(0x0028, 0x1053), "1");
  Set(ds, VTDIC_TAG(0x0028, 0x1050), "0"); // centre 0, width 100: stored 50 .. 150
  Set(ds, VTDIC_TAG(0x0028, 0x1051), "100");
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  // The intercept moves the window from -50 .. 50 in modality units to 50 .. 150 in stored values,
  // so 49 lies just below it and stays black.
  EXPECT_EQ(bitmap.PaletteGray(49), 0);
  // Stored 100 is halfway through the window: 50 / 100 * 255 is 127.5, and 127 is expected.
  EXPECT_EQ(bitmap.PaletteGray(100), 127);
  EXPECT_EQ(bitmap.PaletteGray(150), 255);

  VDicomDS falling;
  SetLayout(falling, 1, 1, 8, 8, 7, 1, "MONOCHROME1");
  NativePixels(falling, "aa");
  Bitmap inverted;
  ASSERT_EQ(Load(falling, inverted), VTDIC_OK);
  // With no window set, the ramp covers all 256 entries and MONOCHROME1 turns it round, so the
  // smallest value is the brightest.
  EXPECT_EQ(inverted.PaletteGray(0), 255);
  EXPECT_EQ(inverted.PaletteGray(255), 0);
}

TEST(ColourPalettes, PixelsAreIndexesAndEntriesFollowTheDepth) {
  VDicomDS ds;
  SetLayout(ds, 1, 4, 8, 8, 7, 1, "PALETTE COLOR");
  NativePixels(ds, std::string("\x09\x0A\x0D\x14", 4));
  // Four little-endian words: 0x0000, 0x5555, 0xAAAA and 0xFFFF.
  const std::string table("\x00\x00\x55\x55\xAA\xAA\xFF\xFF", 8);
  for (uint16_t colour = 0; colour < 3; ++colour) {
    // Four entries, the first for pixel value 10, of 16 bits each. The three descriptors and
    // tables have consecutive tags, hence the added colour number.
    Set(ds, VTDIC_TAG(0x0028, 0x1101 + colour), "4\\10\\16");
    _DICOMELEMENT *data = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1201 + colour),
                                           VTDIC_VR_CODE('O', 'W'), 0, 0);
    ds.SetBinaryValue(data, table.data(), static_cast<uint32_t>(table.size()));
  }
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  EXPECT_EQ(bitmap.record.bitsPerPixel, 8);
  // The bitmap holds table indexes, not pixel values: 10 and 13 become 0 and 3, while 9, below the
  // first entry, and 20, past the last, take the nearest end of the table.
  EXPECT_EQ(bitmap.Row(0, 4), (Bytes{0, 0, 3, 3}));
  // Entry 1 is 0x5555, which is 85 in eight bits. All three tables are alike, so one component
  // stands for the others.
  EXPECT_EQ(bitmap.record.palette[4 * 1 + 2], 85);
  EXPECT_EQ(bitmap.record.palette[4 * 3 + 2], 255);
}

TEST(ColourPalettes, SixteenBitTablesWithEntriesBelow256HoldEightBitEntries) {
  for (const bool wide : {false, true}) {
    VDicomDS ds;
    SetLayout(ds, 1, 2, 8, 8, 7, 1, "PALETTE COLOR");
    NativePixels(ds, std::string("\x00\x01", 2));
    // 200 and 255 as 16-bit words; the wide table reaches 0x1000, so its depth is 16 bits
    const std::string table =
        wide ? std::string("\xC8\x00\x00\x10", 4) : std::string("\xC8\x00\xFF\x00", 4);
    for (uint16_t colour = 0; colour < 3; ++colour) {
      // The descriptor states 16 bits in both rounds, so only the values in the table can tell the
      // two depths apart.
      Set(ds, VTDIC_TAG(0x0028, 0x1101 + colour), "2\\0\\16");
      _DICOMELEMENT *data = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1201 + colour),
                                             VTDIC_VR_CODE('O', 'W'), 0, 0);
      ds.SetBinaryValue(data, table.data(), static_cast<uint32_t>(table.size()));
    }
    Bitmap bitmap;
    ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
    // As a 16-bit entry, 200 * 255 / 65535 is 0.78 and rounds to 1; taking the high byte would
    // give 0. As an 8-bit entry, 200 is kept as it is.
    EXPECT_EQ(bitmap.record.palette[2], wide ? 1 : 200)
        << (wide ? "16-bit" : "8-bit") << " entries";
    // The wide table's 0x1000 is 4096 * 255 / 65535 = 15.9, rounded to 16.
    EXPECT_EQ(bitmap.record.palette[4 + 2], wide ? 16 : 255);
  }
}

// CMYK components are scaled over the value range: the stored smallest and largest values when
// trusted, else the range found in the frame.
struct RangeCase {
  const char *what;
  const char *smallest, *largest, *manufacturer; // null: absent
  // Passed to SetKeepPixelDataIntactFlag; when set, components are scaled over the whole 8-bit
  // range instead of a found or stored one.
  bool intact;
  Bytes bgr; // of the pixel C = M = Y = 60, K = 0
};

class CmykRange : public testing::TestWithParam<RangeCase> {};

TEST_P(CmykRange, ComponentsScaledOverTheRange) {
  const RangeCase &c = GetParam();
  VDicomDS ds;
  SetLayout(ds, 1, 3, 8, 8, 7, 4, "CMYK");
  // Three pixels with equal C, M and Y of 20, 60 and 100 and K = 0. The zeros of K count in the
  // scan, so the range found is 0 .. 100, not 20 .. 100.
  NativePixels(ds, std::string("\x14\x14\x14\x00\x3C\x3C\x3C\x00\x64\x64\x64\x00", 12));
  if (c.smallest)
    Set(ds, VTDIC_TAG(0x0028, 0x0106), c.smallest);
  if (c.largest)
    Set(ds, VTDIC_TAG(0x0028, 0x0107), c.largest);
  if (c.manufacturer)
    Set(ds, VTDIC_TAG(0x0008, 0x0070), c.manufacturer);
  ds.SetKeepPixelDataIntactFlag(c.intact ? 1 : 0);
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  const Bytes row = bitmap.Row(0, 9);
  // Bytes 3 to 5 are the middle pixel, whose value 60 lies inside each range tried, so no clamping
  // hides a wrong scale.
  EXPECT_EQ(Bytes(row.begin() + 3, row.begin() + 6), c.bgr);
}

// Over 0 .. 120 the value 60 is half of 255, which leaves 128; over the whole range it is 255 - 60
// = 195. A stored range needs both ends and a width above zero, so one value alone or two equal
// ones lead to a scan. The manufacturer rule is not a prefix match: a longer name that begins the
// same way is still trusted.
const RangeCase kRangeCases[] = {
    // values 0 .. 100 found: 60 is 153 of 255, so 255 - 153
    {"scanned without stored values", nullptr, nullptr, nullptr, false, {102, 102, 102}},
    {"scanned with one stored value", "0", nullptr, nullptr, false, {102, 102, 102}},
    {"stored smallest and largest", "0", "120", nullptr, false, {128, 128, 128}},
    {"equal stored values scanned", "60", "60", nullptr, false, {102, 102, 102}},
    {"stored values of Toshiba not trusted", "0", "120", "Toshiba", false, {102, 102, 102}},
    {"stored values of others trusted", "0", "120", "Toshiba Medical", false, {128, 128, 128}},
    {"kept intact: the whole range", nullptr, nullptr, nullptr, true, {195, 195, 195}},
};

INSTANTIATE_TEST_SUITE_P(Ranges, CmykRange, testing::ValuesIn(kRangeCases), CaseName<RangeCase>);

TEST(SetPaintParams, ValidBitsAndSignFromTheDescription) {
  struct_VANTRO_Bitmap bitmap{};
  VtrBitmapInit(&bitmap);
  _DICOMIMAGE image{};
  image.bitsAllocated = 16;
  image.bitsStored = 12;
  // The 12 stored bits end at bit 13 and not at 11, so the lowest valid bit is 13 - 12 + 1 = 2,
  // and the two bits below it hold no sample data.
  image.highBit = 13;
  image.pixelRepresentation = 1;
  EXPECT_EQ(VDicomDS::SetPaintParams(nullptr, &image), VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(VDicomDS::SetPaintParams(&bitmap, nullptr), VTDIC_ERR_NULL_RECORD);
  // The record carries its own size, which is checked before the record is filled; it must be set
  // back to the real size for the calls that follow.
  bitmap.size = 100;
  EXPECT_EQ(VDicomDS::SetPaintParams(&bitmap, &image), VTDIC_ERR_RECORD_SIZE_WRITE);
  bitmap.size = VTR_BITMAP_RECORD_SIZE;
  ASSERT_EQ(VDicomDS::SetPaintParams(&bitmap, &image), VTDIC_OK);
  EXPECT_EQ(bitmap.lowBit, 2);
  EXPECT_EQ(bitmap.highBit, 13);
  EXPECT_EQ(bitmap.displayLowBit, 2);
  EXPECT_EQ(bitmap.displayHighBit, 13);
  EXPECT_TRUE(bitmap.flags & VTR_BITMAP_SIGNED);
  // The same record is used again with its signed flag still set, so this call has to clear the
  // flag and not merely leave it unset.
  image.pixelRepresentation = 0;
  ASSERT_EQ(VDicomDS::SetPaintParams(&bitmap, &image), VTDIC_OK);
  EXPECT_FALSE(bitmap.flags & VTR_BITMAP_SIGNED) << "the flag follows the description";
  image.bitsAllocated = image.bitsStored = 32;
  image.highBit = 31;
  // Signed on purpose: the flag must stay clear for 32-bit samples even when the description says
  // signed.
  image.pixelRepresentation = 1;
  ASSERT_EQ(VDicomDS::SetPaintParams(&bitmap, &image), VTDIC_OK);
  EXPECT_EQ(bitmap.lowBit, 0) << "32-bit samples load as 16 unsigned bits";
  EXPECT_EQ(bitmap.highBit, 15);
  EXPECT_FALSE(bitmap.flags & VTR_BITMAP_SIGNED);
}

TEST(Palettes, ColourAndGrayPalettes) {
  // The members run blue, green, red, so the third colour has red 9 and the second has blue 4.
  const tagRGBQUAD colours[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  VDICOMPALETTE *palette = VDicomDS::CreateColorPalette(colours, 3);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 3u);
  EXPECT_EQ(palette->entries[2].red, 9);
  EXPECT_EQ(palette->entries[1].blue, 4);
  // The caller owns a created palette and gives it back through DeletePalette.
  VDicomDS::DeletePalette(palette);
  // One more than the 256 entries a palette may have; the call with 256 below checks the limit
  // from the other side.
  std::vector<tagRGBQUAD> many(257);
  EXPECT_EQ(VDicomDS::CreateColorPalette(many.data(), 257), nullptr);
  EXPECT_EQ(VDicomDS::CreateColorPalette(nullptr, 2), nullptr);
  palette = VDicomDS::CreateColorPalette(many.data(), 256);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 256u);
  VDicomDS::DeletePalette(palette);

  struct GrayCase {
    uint32_t bits, levels;
    std::vector<uint8_t> firstLevels;
  };
  // Levels are evenly spaced up to 255: 2 bits step by 255 / 3 = 85 and 4 bits by 255 / 15 = 17.
  // Zero bits gives the same 256 levels as 8.
  for (const GrayCase &c :
       {GrayCase{1, 2, {0, 255}}, GrayCase{2, 4, {0, 85, 170, 255}}, GrayCase{0, 256, {0, 1, 2}},
        GrayCase{8, 256, {0, 1, 2}}, GrayCase{4, 16, {0, 17, 34}}}) {
    VDICOMPALETTE *gray = VDicomDS::CreateGrayPalette(c.bits);
    ASSERT_NE(gray, nullptr) << c.bits;
    EXPECT_EQ(gray->count, c.levels);
    for (size_t i = 0; i < c.firstLevels.size(); ++i) {
      EXPECT_EQ(gray->entries[i].red, c.firstLevels[i]) << c.bits << " bits, level " << i;
      EXPECT_EQ(gray->entries[i].blue, gray->entries[i].green);
    }
    // The last level must reach full white at every depth, which also catches a step that was
    // rounded down.
    EXPECT_EQ(gray->entries[c.levels - 1].green, 255);
    VDicomDS::DeletePalette(gray);
  }
  EXPECT_EQ(VDicomDS::CreateGrayPalette(9), nullptr) << "more than 256 levels";
}

struct CallbackLog {
  std::vector<unsigned int> flags;
  // Rows count from 0, so -1 matches none and the default log lets the load run to its end.
  int stopAt = -1;
  int answer = 0;
};

// Receives one row at a time and gets its log through the user pointer. Returning 1 continues the
// load; on the row chosen by stopAt it returns the answer under test instead.
int Record(struct_file_information *load, struct_VANTRO_Bitmap *, uint8_t *, unsigned int flags,
           int32_t row, int32_t lines, void *user) {
  auto *log = static_cast<CallbackLog *>(user);
  EXPECT_EQ(lines, 1);
  // Native pixel data is reported to the callback as having no compression.
  EXPECT_STREQ(load->compression, "None");
  log->flags.push_back(flags);
  return row == log->stopAt ? log->answer : 1;
}

TEST(RowCallback, EveryRowThenStopsAsAFailure) {
  VDicomDS ds;
  SetLayout(ds, 3, 2, 8, 8, 7);
  NativePixels(ds, "abcdef");
  CallbackLog log;
  Bitmap bitmap;
  ASSERT_EQ(ds.GetImage(nullptr, &bitmap.record, VTR_BITMAP_RECORD_SIZE, 0, 0, 0, 0, Record, &log),
            VTDIC_OK);
  // Over these three rows 0x3 is set each time, 0x4 is added on the first and 0x8 on the last. The
  // three entries also prove one call per row.
  EXPECT_EQ(log.flags, (std::vector<unsigned int>{0x7, 0x3, 0xB}));

  // A callback that answers 0 gives no code of its own, so GetImage reports VTDIC_ERR_FRAME;
  // another code such as 42 is passed through unchanged.
  for (int answer : {0, 42}) {
    CallbackLog stopping;
    // Stopping at the middle row means row 0 has already been delivered, so the check for null
    // pixels covers a load broken off half way.
    stopping.stopAt = 1;
    stopping.answer = answer;
    Bitmap stopped;
    EXPECT_EQ(ds.GetImage(nullptr, &stopped.record, VTR_BITMAP_RECORD_SIZE, 0, 0, 0, 0, Record,
                          &stopping),
              answer ? answer : VTDIC_ERR_FRAME);
    EXPECT_EQ(stopped.record.pixels, nullptr) << "no pixels after a failure";
  }
}

TEST(GetImageArguments, RecordSizeFramesAndLists) {
  VDicomDS ds;
  SetLayout(ds, 1, 2, 8, 8, 7);
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "3");
  NativePixels(ds, "aabbcc");
  Bitmap bitmap;
  EXPECT_EQ(ds.GetImage(nullptr, &bitmap.record, 100, 0, 0, 0, 0, nullptr, nullptr),
            VTDIC_ERR_RECORD_SIZE_WRITE);
  // Three frames are numbered 0 to 2, so 3 is the first invalid one. Each frame is two bytes, and
  // frame 2 is the pair cc.
  EXPECT_EQ(Load(ds, bitmap, 3), VTDIC_ERR_FRAME);
  ASSERT_EQ(Load(ds, bitmap, 2), VTDIC_OK);
  EXPECT_EQ(bitmap.Row(0, 2), (Bytes{'c', 'c'}));

  VtrBitmapList *list = VtrListCreate();
  // The range starts at frame 1 and includes its end: clamped to frame 2, it gives two bitmaps.
  // Unlike a single frame past the last, an end that is too large is no error.
  ASSERT_EQ(ds.GetImageList(nullptr, list, 1, UINT32_MAX, 0, 0, 0), VTDIC_OK);
  uint32_t count = 0;
  VtrListCount(list, &count);
  EXPECT_EQ(count, 2u) << "the end clamped to the frames present";
  VtrListDestroy(list);
}

TEST(JpegRetry, AColourStreamInAGrayDescriptionLoadsAt24Bits) {
  const std::string path = std::string(peers::kPydicomTestFiles) + "/SC_rgb_jpeg_dcmtk.dcm";
  if (!std::filesystem::exists(path))
    VTDIC_PEER_UNAVAILABLE(path);
  VDicomDS file;
  ASSERT_EQ(file.LoadDS(path.c_str(), 0), VTDIC_OK);
  uint32_t size = 0;
  // With a null buffer the call only reports the size; the second call then fills a buffer of that
  // size.
  ASSERT_EQ(file.GetFrameBinaryData(nullptr, 0, nullptr, &size), VTDIC_OK);
  std::string stream(size, '\0');
  ASSERT_EQ(file.GetFrameBinaryData(nullptr, 0, reinterpret_cast<uint8_t *>(stream.data()), &size),
            VTDIC_OK);
  _DICOMIMAGE image{};
  ASSERT_EQ(file.GetInfoImage(nullptr, &image, 0), VTDIC_OK);

  VDicomDS ds;
  ds.SetTS(2, 3); // explicit VR little endian, JPEG lossy
  // Only the rows and columns come from the file. The layout claims one 8-bit gray sample, which
  // contradicts the three-component stream added next.
  SetLayout(ds, image.rows, image.columns, 8, 8, 7);
  EncapsulatedPixels(ds, "", {stream});
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  EXPECT_EQ(bitmap.record.bitsPerPixel, 24);
  Bitmap original;
  ASSERT_EQ(Load(file, original), VTDIC_OK);
  // Three bytes per pixel over the full width, so the row is compared without its padding.
  EXPECT_EQ(bitmap.Row(0, 3 * uint32_t(image.columns)),
            original.Row(0, 3 * uint32_t(image.columns)))
      << "the file's own photometric interpretation gives the same colours";
}

// Real files of every compression load; 16-bit gray bitmaps hold the stored words (sign bit
// inverted), and the load flags apply the tables.
struct FileCase {
  const char *what;
  const char *file;
  int bitsPerPixel;
};

class RealFiles : public testing::TestWithParam<FileCase> {};

TEST_P(RealFiles, LoadWithAndWithoutTables) {
  const FileCase &c = GetParam();
  const std::string path = std::string(peers::kPydicomTestFiles) + "/" + c.file;
  if (!std::filesystem::exists(path))
    VTDIC_PEER_UNAVAILABLE(path);
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
  Bitmap bitmap;
  ASSERT_EQ(Load(ds, bitmap), VTDIC_OK);
  EXPECT_EQ(bitmap.record.bitsPerPixel, c.bitsPerPixel);
  // Only 16-bit bitmaps keep samples that can be compared one by one with the decoded frame; for
  // the other depths the test ends with the pixel format.
  if (c.bitsPerPixel == 16) {
    _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
    _IMAGEINFO info;
    ASSERT_EQ(vtdic::imaging::Describe(ds, pixelData, info, false), VTDIC_OK);
    Bytes native;
    ASSERT_EQ(vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, 0, native), VTDIC_OK);
    // For signed samples the bit to invert is the stored high bit, not bit 15: with 14 bits stored
    // and high bit 13 the mask is 0x2000.
    const uint32_t flip = info.pixelRepresentation ? 1u << info.highBit : 0;
    const Bytes row = bitmap.Row(0, static_cast<uint32_t>(info.columns) * 2);
    for (int32_t x = 0; x < info.columns; ++x) {
      // The decoded frame holds little-endian words. The flip is applied to this side, so both
      // sides are compared in the bitmap's unsigned form.
      const uint32_t stored = (native[2 * x] | native[2 * x + 1] << 8) ^ flip;
      ASSERT_EQ(row[2 * x] | row[2 * x + 1] << 8, stored) << "pixel " << x;
    }
    // A second bitmap is used, so a table found on it can only come from the load with flags.
    Bitmap windowed;
    ASSERT_EQ(
        Load(ds, windowed, 0, VTDIC_LOAD_MODALITY_LUT | VTDIC_LOAD_VOI_LUT | VTDIC_LOAD_OVERLAYS),
        VTDIC_OK);
    EXPECT_NE(windowed.record.flags & VTR_BITMAP_LUT, 0u) << "a display table attached";
  }
}

// Colour files load at 24 bits whatever their sample size, even with 32 bits a sample, while 1-bit
// gray stays at one bit per pixel and is not widened.
const FileCase kFileCases[] = {
    {"native signed", "CT_small.dcm", 16},
    {"RLE", "MR_small_RLE.dcm", 16},
    {"JPEG extended", "JPGExtended.dcm", 16},
    {"JPEG 2000 signed 14 bits", "693_J2KI.dcm", 16},
    {"JPEG baseline YBR", "SC_rgb_jpeg_dcmtk.dcm", 24},
    {"JPEG lossless RGB", "SC_rgb_jpeg_gdcm.dcm", 24},
    {"RLE RGB 32-bit", "SC_rgb_rle_32bit.dcm", 24},
    {"native 8-bit", "image_dfl.dcm", 8},
    {"native 1-bit", "liver_1frame.dcm", 1},
};

INSTANTIATE_TEST_SUITE_P(Files, RealFiles, testing::ValuesIn(kFileCases), CaseName<FileCase>);

} // namespace
