// Frames read into bitmaps and inserted again keep their stored samples: every layout a bitmap
// can hold, into every target the insertion codes losslessly, as the only frame (SetImage) and
// after the frames already there (InsertImage); a target that cannot hold the layout refuses.
#include <gtest/gtest.h>

#include <string>

#include "encoding_test_util.h"
#include "imaging_test_util.h"

namespace {

using namespace imagingtest;
using namespace encodingtest;

// Each case builds a two-frame source data set from a Layout, reads the frames through GetImage
// into bitmaps, and inserts those into an empty copy under one Target. The stored frames of source
// and copy are then compared, along with the attributes that describe them. Frame 0 goes in
// through SetImage and frame 1 through InsertImage, so the second call depends on what the first
// one wrote. Layouts and targets are combined freely, and the test body itself works out which
// pairs must be refused.
struct Layout {
  const char *what;
  // The sizes and bit positions go into the data set as they stand. The high bit is a field of its
  // own because it need not be stored - 1: one layout keeps 10 bits at high bit 15.
  int rows, columns, allocated, stored, high, samples;
  const char *photometric;
  int pixelRepresentation;
  int photometricCode; // the argument of the insertion
  std::string frames;  // two frames of native samples
};

// Building from a list keeps zero bytes, which a string literal passed as a C string would end at.
std::string Octets(std::initializer_list<uint8_t> octets) {
  return std::string(octets.begin(), octets.end());
}

// Writes each word low byte first, so 4095 becomes FF 0F.
std::string Words(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t w : words) {
    bytes += char(w & 0xFF);
    bytes += char(w >> 8);
  }
  return bytes;
}

// The frames string must hold exactly two frames: 2 x 3 samples of one byte make 12 octets for
// "gray 8", and 2 x 2 words make 8 for "gray 12 of 16". The signed 12-bit words repeat the sign in
// the top four bits, so 0xF800 is -2048. In the layout with high bit 15 the samples sit in bits 6
// to 15, and the low six bits are zero.
const Layout kLayouts[] = {
    {"gray 8", 2, 3, 8, 8, 7, 1, "MONOCHROME2", 0, 1, Octets({0, 0x10, 0x20, 0x30, 0x40, 0xFF, 1, 2, 3, 4, 5, 6})},
    {"gray 8 signed", 2, 3, 8, 8, 7, 1, "MONOCHROME2", 1, 1,
     Octets({0x80, 0x7F, 0xFF, 0x00, 0x01, 0xC0, 0x81, 0x7E, 2, 3, 0xFE, 0x40})},
    {"gray 12 of 16", 2, 2, 16, 12, 11, 1, "MONOCHROME2", 0, 1,
     Words({0, 4095, 2048, 17, 1, 2, 3, 4000})},
    {"gray 16 signed sign-extended", 2, 2, 16, 12, 11, 1, "MONOCHROME2", 1, 1,
     Words({0xF800, 0x07FF, 0xFFFF, 0x0000, 0xF801, 0x0001, 0x0100, 0xFF00})},
    {"gray 16 signed full", 1, 3, 16, 16, 15, 1, "MONOCHROME2", 1, 1,
     Words({0x8000, 0x7FFF, 0xFFFE, 0x1234, 0xEDCB, 0})},
    {"gray 10 at high bit 15", 1, 2, 16, 10, 15, 1, "MONOCHROME2", 0, 1,
     Words({0xFFC0, 0x0040, 0x8000, 0x7FC0})},
    {"monochrome1 16", 1, 2, 16, 16, 15, 1, "MONOCHROME1", 0, 0, Words({1, 65535, 300, 0})},
    {"RGB 8", 1, 2, 8, 8, 7, 3, "RGB", 0, 3, Octets({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0, 0x80, 1, 2, 3})},
    {"palette 8", 1, 3, 8, 8, 7, 1, "PALETTE COLOR", 0, 2, Octets({0, 1, 2, 3, 3, 0})},
    {"1 bit", 2, 8, 1, 1, 0, 1, "MONOCHROME2", 0, 1, Octets({0x81, 0x7E, 0xF0, 0x0F})},
    // 15 bits a frame: the second starts at bit 15, inside the first's second byte.
    {"1 bit sharing bytes", 3, 5, 1, 1, 0, 1, "MONOCHROME2", 0, 1,
     Octets({0xA5, 0x3C, 0x96, 0x2F})},
};

// Turns a layout into a native two-frame data set. The attributes that only some layouts need,
// planar configuration and palette tables, are added just for those.
void BuildSource(VDicomDS &ds, const Layout &l) {
  SetLayout(ds, l.rows, l.columns, l.allocated, l.stored, l.high, l.samples, l.photometric);
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(l.pixelRepresentation));
  if (l.samples == 3)
    Set(ds, VTDIC_TAG(0x0028, 0x0006), "0");
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "2");
  // Each of the three palette tables has 4 entries, starts at pixel value 0 and holds 16-bit
  // values. That covers the palette layout, whose samples run from 0 to 3.
  if (std::string(l.photometric) == "PALETTE COLOR")
    for (uint32_t colour = 0; colour < 3; ++colour) {
      Set(ds, VTDIC_TAG(0x0028, 0x1101) + colour, "4\\0\\16");
      Set(ds, VTDIC_TAG(0x0028, 0x1201) + colour, "0\\65535\\4096\\32768");
    }
  NativePixels(ds, l.frames);
}

uint16_t Load(VDicomDS &ds, Bitmap &bitmap, uint32_t frame) {
  return ds.GetImage(nullptr, &bitmap.record, VTR_BITMAP_RECORD_SIZE, frame, 0, 0, 0, nullptr,
                     nullptr);
}

// The same code is passed to the insertion and expected back from GetTS, so it must be one that
// GetTS reports.
struct Target {
  const char *what;
  int32_t compression;
};
const Target kTargets[] = {
    {"native", 0}, {"RLE", 1}, {"JPEG lossless", 2}, {"JPEG 2000 lossless", 6}};

// Runs 11 layouts against 4 targets, 44 cases in all.
class RoundTrip : public testing::TestWithParam<std::tuple<Layout, Target>> {};

TEST_P(RoundTrip, StoredSamplesComeBack) {
  const auto &[layout, target] = GetParam();
  VDicomDS source;
  BuildSource(source, layout);
  // The reference goes through the same StoredFrames as the copy, so coded and native targets can
  // be compared sample by sample.
  const std::vector<Bytes> original = StoredFrames(source);
  ASSERT_EQ(original.size(), 2u);

  VDicomDS copy;
  // RLE and the codecs do not take 1-bit frames: refused before anything is written.
  const uint16_t expected = layout.allocated == 1 && target.compression ? VTDIC_ERR_COMPRESSION
                                                                        : VTDIC_OK;
  // Frames are taken in order, and position 99 lies past the end, so the second frame must land
  // after the first. The final comparison would show a swap.
  for (uint32_t frame = 0; frame < 2; ++frame) {
    Bitmap bitmap;
    ASSERT_EQ(Load(source, bitmap, frame), VTDIC_OK);
    const uint16_t result =
        frame == 0 ? copy.SetImage(nullptr, &bitmap.record, target.compression,
                                   layout.photometricCode, 0, 0, 0, nullptr, nullptr)
                   : copy.InsertImage(nullptr, &bitmap.record, 99, target.compression,
                                      layout.photometricCode, 0, 0, 0, nullptr, nullptr);
    ASSERT_EQ(result, expected) << "frame " << frame;
    if (expected) {
      // A refusal must leave the copy without a first element, not half described. The return
      // comes on frame 0, so refusals are exercised through SetImage only.
      EXPECT_EQ(copy.GetFirstElement(nullptr, 1, 1), nullptr);
      return;
    }
  }
  // Starts at -1 because 0 means native: a GetTS that wrote nothing would otherwise pass for that
  // target.
  int32_t compression = -1;
  copy.GetTS(nullptr, &compression);
  EXPECT_EQ(compression, target.compression);
  EXPECT_EQ(Number(copy, VTDIC_TAG(0x0028, 0x0008)), 2);
  EXPECT_EQ(Number(copy, VTDIC_TAG(0x0028, 0x0101)), layout.stored);
  EXPECT_EQ(Number(copy, VTDIC_TAG(0x0028, 0x0102)), layout.high);
  EXPECT_EQ(Number(copy, VTDIC_TAG(0x0028, 0x0103)), layout.pixelRepresentation);
  // JPEG 2000 codes RGB with the reversible colour transform, and says so.
  const bool transformed = target.compression == 6 && layout.samples == 3;
  EXPECT_EQ(Text(copy, VTDIC_TAG(0x0028, 0x0004)), transformed ? "YBR_RCT" : layout.photometric);
  EXPECT_EQ(StoredFrames(copy), original);
  // For native targets the raw value is compared too, which also covers the bits outside the
  // stored ones, such as the repeated sign bits, and the frame packed to start at bit 15.
  if (target.compression == 0) { // the same layout: the same value
    EXPECT_EQ(ValueOf(copy, copy.FindFirstElement(nullptr, kPixelData, 1)), layout.frames);
  }
}

// Joins both names and replaces what GoogleTest does not accept: "gray 8" with "RLE" gives
// "gray_8_to_RLE". A new layout or target needs a name that stays distinct after this replacement.
std::string RoundTripName(const testing::TestParamInfo<std::tuple<Layout, Target>> &info) {
  std::string name = std::string(std::get<0>(info.param).what) + " to " +
                     std::get<1>(info.param).what;
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip,
                         testing::Combine(testing::ValuesIn(kLayouts), testing::ValuesIn(kTargets)),
                         RoundTripName);

} // namespace
