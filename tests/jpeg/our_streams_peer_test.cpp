// Streams the module codes decode with independent decoders: exactly for lossless coding, within
// the usual one-step rounding difference of another IDCT for 12-bit lossy coding.
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include "jpeg_test_support.h"
#include "peer_tools.h"

namespace jpegtest {
namespace {

struct OurCase {
  const char *name;
  int bits;
  int components;
  int bitsPerPixel;
  int quality;      // 0: lossless
  int sourceError;  // largest difference from the source allowed after decoding
};
void PrintTo(const OurCase &c, std::ostream *out) { *out << c.name; }


class OurStreams : public testing::TestWithParam<OurCase> {
protected:
  void SetUp() override {
    const OurCase &c = GetParam();
    source = testImage(kWidth, kHeight, c.components, c.bits, 3);
    std::vector<uint8_t> stream;
    ASSERT_EQ(encode(source, c.bitsPerPixel, c.quality, stream), VTJPEG_SUCCESS);
    writeFile(dir / "ours.jpg", stream);
    ASSERT_EQ(decode(stream, kWidth, kHeight, c.bitsPerPixel, c.bits, ours), VTJPEG_SUCCESS);
    EXPECT_LE(maxDifference(ours, source), c.sourceError);
  }

  // What a peer decoded must match the source for lossless streams and our own decoding,
  // give or take the rounding of its IDCT, for lossy ones.
  void expectMatches(const Image &peer, int idctTolerance) {
    if (GetParam().quality == 0) {
      EXPECT_EQ(maxDifference(peer, source), 0);
    } else {
      EXPECT_LE(maxDifference(peer, ours), idctTolerance);
    }
  }

  // dcmtk's 12-bit IDCT is accurate to one step; those of libjpeg-tools and PVRG are faster
  // approximations, measured up to 4 steps of 4096 away from the exact transform.
  static constexpr int kAccurateIdct = 1;
  static constexpr int kApproximateIdct = 4;

  static constexpr int kWidth = 75;
  static constexpr int kHeight = 43;
  ScratchDir dir;
  Image source;
  Image ours;
};

TEST_P(OurStreams, LibjpegToolsDecodesThem) {
  VTDIC_REQUIRE_PEERS("jpeg");
  ASSERT_EQ(run(dir, "jpeg ours.jpg peer.pnm"), 0);
  expectMatches(readPnm(dir / "peer.pnm", GetParam().bits), kApproximateIdct);
}

TEST_P(OurStreams, PvrgDecodesThem) {
  VTDIC_REQUIRE_PEERS("pvrg-jpeg");
  const OurCase &c = GetParam();
  ASSERT_EQ(run(dir, "pvrg-jpeg -d -s ours.jpg -o peer"), 0);
  // One raw file per component, named by component id (1, 2, 3), 16-bit big-endian above 8 bits.
  Image peer{kWidth, kHeight, c.components, c.bits, {}};
  peer.samples.resize(source.samples.size());
  for (int component = 0; component < c.components; ++component) {
    std::vector<uint8_t> plane = readFile(dir / ("peer." + std::to_string(component + 1)));
    const size_t bytes = c.bits > 8 ? 2 : 1;
    ASSERT_GE(plane.size(), size_t{kWidth} * kHeight * bytes);
    for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i) {
      peer.samples[i * c.components + component] = static_cast<uint16_t>(
          bytes == 2 ? plane[2 * i] << 8 | plane[2 * i + 1] : plane[i]);
    }
  }
  expectMatches(peer, kApproximateIdct);
}

TEST_P(OurStreams, DcmdjpegDecodesThem) {
  VTDIC_REQUIRE_PEERS("dcmdjpeg");
  const OurCase &c = GetParam();
  // Lossless, first-order prediction (SV1), or extended 12-bit.
  const char *syntax = c.quality == 0 ? "1.2.840.10008.1.2.4.70" : "1.2.840.10008.1.2.4.51";
  ASSERT_EQ(run(dir, dicomFrames() + " encapsulate ours.jpg " + std::to_string(kHeight) + " " +
                         std::to_string(kWidth) + " " + std::to_string(c.components) +
                         (c.bitsPerPixel > 8 && c.bitsPerPixel != 24 ? " 16 " : " 8 ") +
                         std::to_string(c.bits) + " " + syntax + " ours.dcm && dcmdjpeg ours.dcm " +
                         "plain.dcm && " + dicomFrames() + " frame plain.dcm peer.raw"),
            0);
  expectMatches(fromDicomFrameBytes(readFile(dir / "peer.raw"), kWidth, kHeight, c.components, c.bits),
                kAccurateIdct);
}

INSTANTIATE_TEST_SUITE_P(
    Coded, OurStreams,
    testing::Values(OurCase{"lossless_gray8", 8, 1, 8, 0, 0},
                    OurCase{"lossless_gray12", 12, 1, 12, 0, 0},
                    OurCase{"lossless_gray16", 16, 1, 16, 0, 0},
                    OurCase{"lossless_rgb8", 8, 3, 24, 0, 0},
                    OurCase{"extended12_best", 12, 1, 12, 2, 2},
                    OurCase{"extended12_medium", 12, 1, 16, 60, 40},
                    OurCase{"extended12_small", 12, 1, 12, 200, 400}),
    [](const testing::TestParamInfo<OurCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace jpegtest
