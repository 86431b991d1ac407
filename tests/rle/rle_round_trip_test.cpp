// Native frames of every layout the codec holds come back exactly through encoding and
// decoding, in either planar configuration, and the coded frames have a well-formed header.
#include <gtest/gtest.h>

#include <vtdic/results.h>

#include "imaging/rle/rle_decode.h"
#include "imaging/rle/rle_encode.h"
#include "rle_test_support.h"

namespace rletest {
namespace {

using vtdic::RleFrameLayout;

struct RoundTripCase {
  RleFrameLayout layout;
  Pattern pattern;
};

std::string CaseName(const testing::TestParamInfo<RoundTripCase> &info) {
  static const char *kPatterns[] = {"equal", "different", "mixed", "noise"};
  return LayoutName(info.param.layout) + "_" + kPatterns[static_cast<int>(info.param.pattern)];
}

uint32_t Little32(const std::vector<uint8_t> &bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class RleRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RleRoundTrip, DecodesToTheFrameItWasCodedFrom) {
  const RleFrameLayout layout = GetParam().layout;
  const std::vector<uint8_t> native = MakeFrame(layout, GetParam().pattern, 3);
  std::vector<uint8_t> item;
  ASSERT_EQ(vtdic::EncodeRleFrame(native, layout, item), VTDIC_OK);

  // Header: the count, the first segment right after the header, even segments, zeros after.
  const uint32_t segments = vtdic::RleSegmentCount(layout);
  ASSERT_GE(item.size(), vtdic::kRleHeaderSize);
  EXPECT_EQ(item.size() % 2, 0u);
  EXPECT_EQ(Little32(item, 0), segments);
  EXPECT_EQ(Little32(item, 4), vtdic::kRleHeaderSize);
  for (uint32_t s = 0; s < 15; ++s) {
    const uint32_t offset = Little32(item, 4 + 4 * s);
    if (s >= segments) {
      EXPECT_EQ(offset, 0u) << "unused offset " << s;
      continue;
    }
    const uint32_t end = s + 1 < segments ? Little32(item, 8 + 4 * s) : item.size();
    EXPECT_EQ(offset % 2, 0u) << "segment " << s;
    EXPECT_LE(offset, end) << "segment " << s;
  }

  std::vector<uint8_t> decoded(native.size(), 0xEE);
  ASSERT_EQ(vtdic::DecodeRleFrame(item, layout, decoded), VTDIC_OK);
  EXPECT_EQ(decoded, native);

  if (layout.samplesPerPixel == 1)
    return;
  // The segments are planes whatever the native layout: coding the planar frame gives the same
  // item, and decoding into planar configuration 1 gives the planar frame.
  RleFrameLayout planar = layout;
  planar.planarConfiguration = 1;
  const std::vector<uint8_t> planes = ToPlanar(native, layout);
  std::vector<uint8_t> planarItem;
  ASSERT_EQ(vtdic::EncodeRleFrame(planes, planar, planarItem), VTDIC_OK);
  EXPECT_EQ(planarItem, item);
  std::vector<uint8_t> decodedPlanes(native.size(), 0xEE);
  ASSERT_EQ(vtdic::DecodeRleFrame(item, planar, decodedPlanes), VTDIC_OK);
  EXPECT_EQ(decodedPlanes, planes);
}

std::vector<RoundTripCase> RoundTripCases() {
  struct Size {
    uint32_t rows, columns;
  };
  // One pixel, one long row past several literal limits, odd sizes, a square, and 100,000
  // pixels in one row and in one column.
  const Size sizes[] = {{1, 1}, {1, 517}, {7, 13}, {64, 64}, {3, 129}, {1, 100000}, {100000, 1}};
  const uint16_t bits[] = {8, 16, 32};
  const uint16_t samples[] = {1, 3};
  const Pattern patterns[] = {Pattern::kAllEqual, Pattern::kAllDifferent, Pattern::kMixedRuns,
                              Pattern::kNoise};
  std::vector<RoundTripCase> cases;
  for (const Size &size : sizes)
    for (uint16_t b : bits)
      for (uint16_t s : samples)
        for (Pattern pattern : patterns)
          cases.push_back({{size.rows, size.columns, s, b, 0}, pattern});
  // Four samples (CMYK, ARGB) fit the header as long as there are no more than 15 segments.
  cases.push_back({{5, 11, 4, 8, 0}, Pattern::kMixedRuns});
  cases.push_back({{5, 11, 15, 8, 0}, Pattern::kNoise}); // all fifteen segments
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, RleRoundTrip, testing::ValuesIn(RoundTripCases()), CaseName);

// Layouts RLE cannot hold, and native buffers of the wrong size, are refused by both directions.
TEST(RleLayout, RefusesWhatTheHeaderCannotDescribe) {
  const RleFrameLayout bad[] = {{0, 4, 1, 8, 0},  {4, 0, 1, 8, 0},  {4, 4, 0, 8, 0},
                                {4, 4, 1, 12, 0}, {4, 4, 1, 1, 0},  {4, 4, 1, 24, 0},
                                {4, 4, 1, 64, 0}, {4, 4, 4, 32, 0}, // 16 segments
                                {4, 4, 3, 8, 2}};
  std::vector<uint8_t> native(4 * 4 * 16);
  std::vector<uint8_t> item;
  const std::vector<uint8_t> frame = FrameOfSegments({{0x00, 0x01}});
  for (const RleFrameLayout &layout : bad) {
    EXPECT_EQ(vtdic::RleNativeFrameSize(layout), 0u) << LayoutName(layout);
    EXPECT_EQ(vtdic::EncodeRleFrame(native, layout, item), VTDIC_ERR_ARGUMENT)
        << LayoutName(layout);
    EXPECT_TRUE(item.empty());
    EXPECT_EQ(vtdic::DecodeRleFrame(frame, layout, native), VTDIC_ERR_ARGUMENT)
        << LayoutName(layout);
  }
  // Fifteen segments are the most.
  EXPECT_EQ(vtdic::RleNativeFrameSize({2, 3, 15, 8, 0}), 2u * 3 * 15);
  const RleFrameLayout gray{2, 2, 1, 8, 0};
  std::vector<uint8_t> small(3), large(5);
  EXPECT_EQ(vtdic::EncodeRleFrame(small, gray, item), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(vtdic::EncodeRleFrame(large, gray, item), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(vtdic::DecodeRleFrame(frame, gray, small), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(vtdic::DecodeRleFrame(frame, gray, large), VTDIC_ERR_ARGUMENT);
}

// Sizes are 64-bit: the largest frame the attributes can describe is not wrapped into a small one.
TEST(RleLayout, FrameSizesDoNotWrap) {
  const RleFrameLayout huge{65535, 65535, 3, 32, 0};
  EXPECT_EQ(vtdic::RleNativeFrameSize(huge), 65535ull * 65535ull * 12ull);
  std::vector<uint8_t> native(16);
  std::vector<uint8_t> item;
  EXPECT_EQ(vtdic::EncodeRleFrame(native, huge, item), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(vtdic::DecodeRleFrame(FrameOfSegments({{0, 1}}), huge, native), VTDIC_ERR_ARGUMENT);
}

} // namespace
} // namespace rletest
