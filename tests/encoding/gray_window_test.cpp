// What an insertion asked for the gray window writes: the rescale, and the window over the
// stored values for a rising or falling ramp (MONOCHROME2 or MONOCHROME1), a VOI table for a
// non-linear gray palette, nothing more for a frame of one value; lossy quality is clamped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "encoding_test_util.h"

namespace {

using namespace encodingtest;

struct WindowCase {
  const char *what;
  int palette; // 0 gray levels, 1 falling ramp, 2 non-linear gray
  // The two stored samples of the bitmap. With a palette they are indexes, not gray levels.
  uint8_t low, high;
  const char *photometric;
  unsigned int windows, tables;
  double centre, width;
};

class GrayWindows : public testing::TestWithParam<WindowCase> {};

// Every case asks for the same gray insertion; only the palette and the two samples vary, so
// differences in photometric interpretation, window and table come from them.
TEST_P(GrayWindows, RescaleAndWindowOrTable) {
  const WindowCase &c = GetParam();
  uint8_t quads[4 * 256] = {};
  for (int i = 0; i < 256; ++i) {
    // The non-linear ramp keeps both ends, 0 and 255, but lifts the middle: index 64 becomes 127.
    const int level = c.palette == 1 ? 255 - i : c.palette == 2 ? int(std::sqrt(i * 255.0)) : i;
    quads[4 * i] = quads[4 * i + 1] = quads[4 * i + 2] = uint8_t(level);
  }
  Bitmap bitmap;
  MakeBitmap(bitmap, 2, 1, 8, {c.low, c.high}, c.palette ? quads : nullptr, c.palette ? 256 : 0);
  VDicomDS ds;
  ASSERT_EQ(ds.InsertImage(nullptr, &bitmap.record, 0, 0, 1, 0, 0, VTDIC_INSERT_GRAY_WINDOW,
                           nullptr, nullptr),
            VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), c.photometric);
  // Start values that differ from the expected 1 and 0, so an attribute that is not written fails
  // the check.
  double slope = 0, intercept = 9;
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x1053), &slope, 0, 1, VTDIC_VALUE_DOUBLE);
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x1052), &intercept, 0, 1, VTDIC_VALUE_DOUBLE);
  EXPECT_EQ(slope, 1.0);
  EXPECT_EQ(intercept, 0.0);
  unsigned int windows = 0, tables = 0;
  ds.GetWindowCount(&windows);
  ds.GetVOILUTCount(&tables);
  EXPECT_EQ(windows, c.windows);
  EXPECT_EQ(tables, c.tables);
  if (c.windows) {
    tagDICOMWINDOWATTRIBS window{};
    window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
    ASSERT_EQ(ds.GetWindow(0, &window, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_OK);
    EXPECT_EQ(window.center, c.centre);
    EXPECT_EQ(window.width, c.width);
  }
}

// The centre is the middle of the two stored samples and the width their difference: 10 and 200
// give 105 and 190. The falling palette is windowed over its indexes 20 and 40, giving 30 and 20,
// not over the levels 235 and 215. Two equal samples would give width 0, and no window is written.
const WindowCase kWindowCases[] = {
    {"gray levels", 0, 10, 200, "MONOCHROME2", 1, 0, 105, 190},
    {"falling palette", 1, 20, 40, "MONOCHROME1", 1, 0, 30, 20},
    {"one value", 0, 7, 7, "MONOCHROME2", 0, 0, 0, 0},
    {"non-linear palette", 2, 0, 255, "MONOCHROME2", 0, 1, 0, 0},
};

std::string Name(const testing::TestParamInfo<WindowCase> &info) {
  std::string name;
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, GrayWindows, testing::ValuesIn(kWindowCases), Name);

// The coded frame of a ramp at that quality.
Bytes CodedAt(int32_t compression, int32_t quality) {
  Bytes rows;
  // Rises by 3 along a row and by 1 per row; the largest value is 63 * 3 + 63 = 252, so nothing
  // wraps.
  for (int i = 0; i < 64 * 64; ++i)
    rows.push_back(uint8_t((i % 64) * 3 + (i / 64)));
  Bitmap bitmap;
  MakeBitmap(bitmap, 64, 64, 8, rows);
  VDicomDS ds;
  EXPECT_EQ(ds.InsertImage(nullptr, &bitmap.record, 0, compression, 1, 0, quality, 0, nullptr,
                           nullptr),
            VTDIC_OK);
  uint32_t size = 0;
  // The first call, without a buffer, asks for the size; the second fills the frame.
  ds.GetFrameBinaryData(nullptr, 0, nullptr, &size);
  Bytes frame(size);
  ds.GetFrameBinaryData(nullptr, 0, frame.data(), &size);
  return frame;
}

TEST(Quality, ClampedToTwoAndTwoHundredFiftyFiveAndSmallerAsItRises) {
  for (int32_t compression : {3, 7}) {
    // Whole coded frames are compared, so the coder must give the same bytes for the same input.
    EXPECT_EQ(CodedAt(compression, 1), CodedAt(compression, 2)) << compression;
    EXPECT_EQ(CodedAt(compression, 300), CodedAt(compression, 255)) << compression;
    // A higher number means stronger compression, the reverse of the usual JPEG quality scale.
    EXPECT_GT(CodedAt(compression, 2).size(), CodedAt(compression, 60).size()) << compression;
  }
}

} // namespace
