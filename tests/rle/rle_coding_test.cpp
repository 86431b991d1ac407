// The runs the encoder chooses: rows coded on their own, repeats of three or more as replicate
// runs, pairs inside a literal only with literal bytes on both sides, runs of at most 128,
// odd segments padded with a zero byte that the next offset accounts for.
#include <gtest/gtest.h>

#include <vtdic/results.h>

#include "imaging/rle/rle_encode.h"
#include "rle_test_support.h"

namespace rletest {
namespace {

using Bytes = std::vector<uint8_t>;

struct CodingCase {
  const char *name;
  vtdic::RleFrameLayout layout;
  Bytes native;
  std::vector<Bytes> segments; // as coded, padding included
};

Bytes Repeat(uint8_t value, size_t count) { return Bytes(count, value); }
Bytes Ascending(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class RleCoding : public testing::TestWithParam<CodingCase> {};

TEST_P(RleCoding, CodesTheExpectedRuns) {
  const CodingCase &c = GetParam();
  Bytes item;
  ASSERT_EQ(vtdic::EncodeRleFrame(c.native, c.layout, item), VTDIC_OK);
  EXPECT_EQ(item, FrameOfSegments(c.segments));
}

const CodingCase kCodingCases[] = {
    // 2 2 sits between literals and joins them; 4 4 is followed by the pair 5 5, so both are
    // replicate runs. 11 bytes: padded.
    {"pairs",
     {1, 9, 1, 8, 0},
     {1, 2, 2, 3, 4, 4, 5, 5, 6},
     {{0x03, 1, 2, 2, 3, 0xFF, 4, 0xFF, 5, 0x00, 6, 0x00}}},
    {"pair_starts_the_row", {1, 3, 1, 8, 0}, {2, 2, 3}, {{0xFF, 2, 0x00, 3}}},
    {"pair_ends_the_row", {1, 3, 1, 8, 0}, {1, 2, 2}, {{0x00, 1, 0xFF, 2}}},
    {"triple_in_a_literal",
     {1, 6, 1, 8, 0},
     {1, 2, 3, 3, 3, 4},
     {{0x01, 1, 2, 0xFE, 3, 0x00, 4, 0x00}}},
    {"triple", {1, 3, 1, 8, 0}, {7, 7, 7}, {{0xFE, 7}}},
    {"replicate_of_128_then_pair", {1, 130, 1, 8, 0}, Repeat(9, 130), {{0x81, 9, 0xFF, 9}}},
    {"replicate_of_128_then_one", {1, 129, 1, 8, 0}, Repeat(9, 129), {{0x81, 9, 0x00, 9}}},
    {"literal_of_128_then_one",
     {1, 129, 1, 8, 0},
     Ascending(129),
     {Join({{0x7F}, Ascending(128), {0x00, 128}, {0x00}})}},
    // Rows never share a run, equal or literal.
    {"equal_rows", {2, 3, 1, 8, 0}, {5, 5, 5, 5, 5, 5}, {{0xFE, 5, 0xFE, 5}}},
    {"literal_rows", {2, 2, 1, 8, 0}, {1, 2, 3, 4}, {{0x01, 1, 2, 0x01, 3, 4}}},
    // Most significant bytes first; the padding of the first segment moves the second.
    {"words", {1, 2, 1, 16, 0}, {0x02, 0x01, 0x04, 0x03}, {{0x01, 1, 3, 0x00}, {0x01, 2, 4, 0x00}}},
    {"colour_planes",
     {1, 2, 3, 8, 0},
     {10, 20, 30, 10, 21, 31},
     {{0xFF, 10}, {0x01, 20, 21, 0x00}, {0x01, 30, 31, 0x00}}},
};

INSTANTIATE_TEST_SUITE_P(Rows, RleCoding, testing::ValuesIn(kCodingCases),
                         [](const testing::TestParamInfo<CodingCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace rletest
