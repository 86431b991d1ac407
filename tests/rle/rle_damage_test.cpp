// Damaged RLE frames end in result 10 and never make the decoder read past the item or write
// past the native frame; what peers write and decode (padding, runs across rows, runs past the
// plane, no-op control bytes, stray unused offsets) decodes.
#include <gtest/gtest.h>

#include <vtdic/results.h>

#include "imaging/rle/rle_decode.h"
#include "rle_test_support.h"

namespace rletest {
namespace {

using Bytes = std::vector<uint8_t>;
using vtdic::RleFrameLayout;

constexpr uint8_t kGuard = 0xEE;
constexpr size_t kGuardSize = 64;

// Decodes into the middle of a guarded buffer; the guards must stay as they were.
uint16_t GuardedDecode(const Bytes &item, const RleFrameLayout &layout, Bytes *native) {
  const size_t size = static_cast<size_t>(vtdic::RleNativeFrameSize(layout));
  Bytes buffer(size + 2 * kGuardSize, kGuard);
  const uint16_t result =
      vtdic::DecodeRleFrame(item, layout, std::span<uint8_t>(buffer.data() + kGuardSize, size));
  for (size_t i = 0; i < kGuardSize; ++i) {
    EXPECT_EQ(buffer[i], kGuard) << "written before the frame";
    EXPECT_EQ(buffer[kGuardSize + size + i], kGuard) << "written after the frame";
  }
  if (native)
    native->assign(buffer.begin() + kGuardSize, buffer.begin() + kGuardSize + size);
  return result;
}

// A one-row frame of three pixels whose segments each code the row as one literal of bytes below
// 0x80, four bytes without padding: moving any offset by one byte leaves a segment short, or
// starts it at a sample byte read as a literal longer than what is left.
struct Base {
  const char *name;
  RleFrameLayout layout;
};
const Base kBases[] = {
    {"gray8", {1, 3, 1, 8, 0}}, {"rgb16", {1, 3, 3, 16, 0}}, {"gray32", {1, 3, 1, 32, 0}}};

std::vector<Bytes> BaseSegments(const RleFrameLayout &layout) {
  std::vector<Bytes> segments;
  for (uint32_t s = 0; s < vtdic::RleSegmentCount(layout); ++s) {
    const uint8_t v = static_cast<uint8_t>(0x60 + 3 * s);
    segments.push_back({0x02, v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2)});
  }
  return segments;
}

uint32_t Offset(const Bytes &item, uint32_t index) {
  const size_t at = 4 + 4 * index;
  return item[at] | item[at + 1] << 8 | item[at + 2] << 16 |
         static_cast<uint32_t>(item[at + 3]) << 24;
}
void SetWord(Bytes &item, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    item[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(RleDamage, BaseFramesDecode) {
  for (const Base &base : kBases) {
    Bytes native;
    EXPECT_EQ(GuardedDecode(FrameOfSegments(BaseSegments(base.layout)), base.layout, &native),
              VTDIC_OK)
        << base.name;
  }
}

TEST(RleDamage, EveryOffsetOffByOneIsRefused) {
  for (const Base &base : kBases) {
    const Bytes good = FrameOfSegments(BaseSegments(base.layout));
    for (uint32_t s = 0; s < vtdic::RleSegmentCount(base.layout); ++s) {
      for (int delta : {-1, +1}) {
        Bytes item = good;
        SetWord(item, 4 + 4 * s, Offset(good, s) + delta);
        EXPECT_EQ(GuardedDecode(item, base.layout, nullptr), VTDIC_ERR_FRAME)
            << base.name << " offset " << s << " by " << delta;
      }
    }
  }
}

TEST(RleDamage, SegmentCountMustMatchTheLayout) {
  for (const Base &base : kBases) {
    const uint32_t n = vtdic::RleSegmentCount(base.layout);
    const Bytes good = FrameOfSegments(BaseSegments(base.layout));
    for (uint32_t count : {0u, n - 1, n + 1, 15u, 16u, 0xFFFFFFFFu}) {
      if (count == n)
        continue;
      Bytes item = good;
      SetWord(item, 0, count);
      EXPECT_EQ(GuardedDecode(item, base.layout, nullptr), VTDIC_ERR_FRAME)
          << base.name << " count " << count;
    }
  }
}

struct DamageCase {
  const char *name;
  RleFrameLayout layout;
  Bytes item;
};

Bytes Cut(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<DamageCase> DamageCases() {
  const RleFrameLayout gray{1, 3, 1, 8, 0};
  const RleFrameLayout rgb{1, 3, 3, 8, 0};
  const Bytes rgbGood = FrameOfSegments(BaseSegments(rgb));
  Bytes decreasing = rgbGood; // segment 2 placed before segment 1
  SetWord(decreasing, 8, Offset(rgbGood, 2));
  SetWord(decreasing, 12, Offset(rgbGood, 1));
  Bytes pastTheItem = rgbGood;
  SetWord(pastTheItem, 12, static_cast<uint32_t>(rgbGood.size() + 2));
  Bytes sameOffsets = rgbGood; // an empty segment
  SetWord(sameOffsets, 8, Offset(rgbGood, 0));
  return {
      {"empty_item", gray, {}},
      {"header_cut", gray, Cut(FrameOfSegments(BaseSegments(gray)), 7)},
      {"header_only", gray, AssembleFrame(1, {64}, {})},
      {"first_offset_zero", gray, AssembleFrame(1, {0}, BaseSegments(gray)[0])},
      {"segments_decreasing", rgb, decreasing},
      {"offset_past_the_item", rgb, pastTheItem},
      {"empty_segment", rgb, sameOffsets},
      {"item_cut_by_one", rgb, Cut(rgbGood, 1)},
      {"literal_past_the_segment", gray, FrameOfSegments({{0x02, 1, 2}})},
      {"replicate_without_its_byte", gray, FrameOfSegments({{0x01, 1, 2, 0xFF}})},
      {"segment_short_of_the_plane", gray, FrameOfSegments({{0xFF, 7}})},
      {"no_ops_only", gray, FrameOfSegments({{0x80, 0x80, 0x80, 0x80}})},
      // The first segment is fine; the second falls short.
      {"second_segment_short", rgb, FrameOfSegments({{0xFE, 1}, {0x01, 1, 2}, {0xFE, 3}})},
  };
}

class RleDamageCase : public testing::TestWithParam<DamageCase> {};

TEST_P(RleDamageCase, IsRefused) {
  EXPECT_EQ(GuardedDecode(GetParam().item, GetParam().layout, nullptr), VTDIC_ERR_FRAME);
}

INSTANTIATE_TEST_SUITE_P(Frames, RleDamageCase, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase> &info) {
                           return std::string(info.param.name);
                         });

struct ToleratedCase {
  const char *name;
  Bytes item;
  Bytes native; // 2 x 2, one 8-bit sample
};

Bytes StrayUnusedOffset() {
  Bytes item = FrameOfSegments({{0xFD, 4}});
  SetWord(item, 8, 0x12345678u);
  return item;
}

const ToleratedCase kTolerated[] = {
    {"padding", FrameOfSegments({{0x03, 1, 2, 3, 4, 0x00}}), {1, 2, 3, 4}},
    {"bytes_after_the_plane", FrameOfSegments({{0xFD, 6, 0x7F, 0xFF, 0x81}}), {6, 6, 6, 6}},
    {"replicate_across_rows", FrameOfSegments({{0x00, 1, 0xFE, 2}}), {1, 2, 2, 2}},
    {"replicate_past_the_plane", FrameOfSegments({{0x81, 5}}), {5, 5, 5, 5}},
    {"literal_past_the_plane",
     FrameOfSegments({{0x01, 1, 2, 0x05, 3, 4, 5, 6, 7, 8}}),
     {1, 2, 3, 4}},
    {"no_ops", FrameOfSegments({{0x80, 0x01, 1, 2, 0x80, 0xFF, 3, 0x80}}), {1, 2, 3, 3}},
    {"stray_unused_offset", StrayUnusedOffset(), {4, 4, 4, 4}},
};

class RleTolerated : public testing::TestWithParam<ToleratedCase> {};

TEST_P(RleTolerated, Decodes) {
  Bytes native;
  ASSERT_EQ(GuardedDecode(GetParam().item, {2, 2, 1, 8, 0}, &native), VTDIC_OK);
  EXPECT_EQ(native, GetParam().native);
}

INSTANTIATE_TEST_SUITE_P(Frames, RleTolerated, testing::ValuesIn(kTolerated),
                         [](const testing::TestParamInfo<ToleratedCase> &info) {
                           return std::string(info.param.name);
                         });

// A run past the last plane of a planar frame is cut there, not written past the frame.
TEST(RleDamage, RunsStopAtTheLastPlane) {
  const RleFrameLayout planar{2, 2, 3, 8, 1};
  Bytes native;
  ASSERT_EQ(GuardedDecode(FrameOfSegments({{0xFD, 1}, {0xFD, 2}, {0x81, 3}}), planar, &native),
            VTDIC_OK);
  EXPECT_EQ(native, (Bytes{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

} // namespace
} // namespace rletest
