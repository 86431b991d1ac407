// Damaged streams and streams that do not fit the request give failure results, and nothing is
// written past the caller's rows. Every decoder path: lossless, 12-bit DCT and libjpeg-turbo.
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include "codec.h"
#include "jpeg_test_support.h"
#include "peer_tools.h"

namespace jpegtest {
namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 29;
constexpr size_t kGuard = 64;

struct StreamCase {
  const char *name;
  int bits;
  int components;
  int bitsPerPixel;
  int quality;
};
void PrintTo(const StreamCase &c, std::ostream *out) { *out << c.name; }

// Decodes into rows followed by a guard area, checking that the guard stays untouched.
int32_t guardedDecode(const std::vector<uint8_t> &stream, int width, int height, int bitsPerPixel) {
  const size_t size = rowStride(width, bitsPerPixel) * height;
  std::vector<uint8_t> rows(size + kGuard, 0x5A);
  int32_t result =
      vtjpeg::decodeImage(stream.data(), stream.size(), rows.data(), width, height, bitsPerPixel);
  for (size_t i = size; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], 0x5A) << "written past the rows at " << i - size;
  }
  return result;
}

// Offsets of every marker: 0xFF followed by neither a stuffed 0x00 nor a fill 0xFF.
std::vector<size_t> markerOffsets(const std::vector<uint8_t> &stream) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i + 1 < stream.size(); ++i) {
    if (stream[i] == 0xFF && stream[i + 1] != 0x00 && stream[i + 1] != 0xFF) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

class Damaged : public testing::TestWithParam<StreamCase> {
protected:
  void SetUp() override {
    const StreamCase &c = GetParam();
    ASSERT_EQ(encode(testImage(kWidth, kHeight, c.components, c.bits, 23), c.bitsPerPixel,
                     c.quality, stream),
              VTJPEG_SUCCESS);
    ASSERT_EQ(guardedDecode(stream, kWidth, kHeight, c.bitsPerPixel), VTJPEG_SUCCESS);
  }
  std::vector<uint8_t> stream;
};

TEST_P(Damaged, TruncatedAtAndBetweenMarkersFails) {
  std::vector<size_t> cuts;
  std::vector<size_t> markers = markerOffsets(stream);
  for (size_t i = 0; i < markers.size(); ++i) {
    cuts.push_back(markers[i]);     // before the marker
    cuts.push_back(markers[i] + 1); // inside it
    size_t next = i + 1 < markers.size() ? markers[i + 1] : stream.size();
    cuts.push_back((markers[i] + next) / 2); // inside the segment or the coded data
  }
  cuts.push_back(stream.size() - 1);
  for (size_t cut : cuts) {
    std::vector<uint8_t> truncated(stream.begin(), stream.begin() + cut);
    if (truncated.empty()) {
      continue;
    }
    EXPECT_LT(guardedDecode(truncated, kWidth, kHeight, GetParam().bitsPerPixel), 0)
        << "cut at " << cut << " of " << stream.size();
  }
}

TEST_P(Damaged, CorruptHuffmanDataFails) {
  // Every coded byte of the scan becomes 1 bits: no table built by T.81's rules has such a code.
  std::vector<size_t> markers = markerOffsets(stream);
  size_t sos = 0;
  while (sos < markers.size() && stream[markers[sos] + 1] != 0xDA) {
    ++sos;
  }
  ASSERT_LT(sos + 1, markers.size());
  size_t begin = markers[sos] + 2 + (stream[markers[sos] + 2] << 8 | stream[markers[sos] + 3]);
  std::vector<uint8_t> corrupt(stream.begin(), stream.begin() + begin);
  for (size_t i = begin; i < markers[sos + 1]; i += 2) {
    corrupt.push_back(0xFF);
    corrupt.push_back(0x00);
  }
  corrupt.insert(corrupt.end(), stream.begin() + markers[sos + 1], stream.end());
  EXPECT_EQ(guardedDecode(corrupt, kWidth, kHeight, GetParam().bitsPerPixel),
            VTJPEG_FAILED_CORRUPT);
}

TEST_P(Damaged, OtherSizesAreRefused) {
  const int bpp = GetParam().bitsPerPixel;
  EXPECT_EQ(guardedDecode(stream, kWidth - 1, kHeight, bpp), VTJPEG_FAILED_SIZE);
  EXPECT_EQ(guardedDecode(stream, kWidth, kHeight - 1, bpp), VTJPEG_FAILED_SIZE);
  EXPECT_EQ(guardedDecode(stream, kWidth + 8, kHeight + 8, bpp), VTJPEG_FAILED_SIZE);
}

TEST_P(Damaged, DepthsThatDoNotHoldTheStreamAreRefused) {
  const StreamCase &c = GetParam();
  for (int bpp : {8, 12, 16, 24, 32, 48, 64}) {
    bool holds = componentsOf(bpp) == c.components && (bpp == 12               ? 12
                                                       : bpp > 32 || bpp == 16 ? 16
                                                                               : 8) >= c.bits;
    int32_t result = guardedDecode(stream, kWidth, kHeight, bpp);
    if (holds) {
      EXPECT_EQ(result, VTJPEG_SUCCESS) << bpp << " bits per pixel";
    } else {
      EXPECT_EQ(result, VTJPEG_FAILED_DEPTH) << bpp << " bits per pixel";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, Damaged,
                         testing::Values(StreamCase{"lossless_gray16", 16, 1, 16, 0},
                                         StreamCase{"lossless_rgb", 8, 3, 24, 0},
                                         StreamCase{"extended12", 12, 1, 12, 30},
                                         StreamCase{"baseline_gray", 8, 1, 8, 30},
                                         StreamCase{"baseline_rgb", 8, 3, 24, 30}),
                         [](const testing::TestParamInfo<StreamCase> &info) {
                           return std::string(info.param.name);
                         });

// Processes outside the module's coders are refused as such, not taken for damage.
TEST(DamagedFrame, UnsupportedProcessesAreReported) {
  struct Case {
    int bits;
    int bitsPerPixel;
    int quality;
    uint8_t marker;
    int32_t result;
  } cases[] = {
      {12, 12, 0, 0xC7, VTJPEG_FAILED_UNSUPPORTED},  // differential lossless (hierarchical)
      {12, 12, 0, 0xCB, VTJPEG_FAILED_UNSUPPORTED},  // lossless, arithmetic coding
      {12, 12, 30, 0xC5, VTJPEG_FAILED_UNSUPPORTED}, // differential sequential
      // progressive 12-bit is decoded; a sequential scan (Ss 0, Se 63) is no progressive scan
      {12, 12, 30, 0xC2, VTJPEG_FAILED_CORRUPT},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> stream;
    ASSERT_EQ(encode(testImage(kWidth, kHeight, 1, c.bits, 3), c.bitsPerPixel, c.quality, stream),
              VTJPEG_SUCCESS);
    std::vector<size_t> markers = markerOffsets(stream);
    for (size_t offset : markers) {
      if (stream[offset + 1] == 0xC1 || stream[offset + 1] == 0xC3) {
        stream[offset + 1] = c.marker;
      }
    }
    EXPECT_EQ(guardedDecode(stream, kWidth, kHeight, c.bitsPerPixel), c.result)
        << std::hex << int{c.marker};
  }
}

// A wrong or missing restart marker in a peer stream with restart intervals.
TEST(DamagedFrame, RestartMarkersMustFollowInTurn) {
  VTDIC_REQUIRE_PEERS("jpeg");
  ScratchDir dir;
  Image source = testImage(kWidth, kHeight, 1, 12, 9);
  writePnm(dir / "source.pnm", source);
  ASSERT_EQ(run(dir, "jpeg -p -c -z " + std::to_string(kWidth) + " source.pnm stream.jpg"), 0);
  std::vector<uint8_t> stream = readFile(dir / "stream.jpg");
  ASSERT_EQ(guardedDecode(stream, kWidth, kHeight, 12), VTJPEG_SUCCESS);

  std::vector<size_t> restarts;
  for (size_t offset : markerOffsets(stream)) {
    if (stream[offset + 1] >= 0xD0 && stream[offset + 1] <= 0xD7) {
      restarts.push_back(offset);
    }
  }
  ASSERT_GT(restarts.size(), 2u);
  std::vector<uint8_t> renumbered = stream;
  renumbered[restarts[1] + 1] = 0xD5;
  EXPECT_EQ(guardedDecode(renumbered, kWidth, kHeight, 12), VTJPEG_FAILED_CORRUPT);
  std::vector<uint8_t> missing = stream;
  missing.erase(missing.begin() + restarts[1], missing.begin() + restarts[1] + 2);
  EXPECT_EQ(guardedDecode(missing, kWidth, kHeight, 12), VTJPEG_FAILED_CORRUPT);
}

} // namespace
} // namespace jpegtest
