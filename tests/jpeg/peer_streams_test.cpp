// Streams made by independent coders from images generated here decode to exactly the samples
// they were made from (lossless), or to what the peer's own decoder makes of them (lossy).
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include "jpeg_test_support.h"
#include "peer_tools.h"

namespace jpegtest {
namespace {

struct LosslessCase {
  const char *name;
  int bits;
  int components;
  int bitsPerPixel;
  std::string option; // predictor or restart interval
};

std::string caseName(const testing::TestParamInfo<LosslessCase> &info) { return info.param.name; }
void PrintTo(const LosslessCase &c, std::ostream *out) { *out << c.name; }

// libjpeg-tools' `jpeg -p -c`: lossless without colour transform, from a PGM or PPM.
class LibjpegToolsLossless : public testing::TestWithParam<LosslessCase> {};

TEST_P(LibjpegToolsLossless, DecodesToTheSourceSamples) {
  VTDIC_REQUIRE_PEERS("jpeg");
  const LosslessCase &c = GetParam();
  ScratchDir dir;
  Image source = testImage(61, 47, c.components, c.bits, 7);
  writePnm(dir / "source.pnm", source);
  ASSERT_EQ(run(dir, "jpeg -p -c " + c.option + " source.pnm stream.jpg"), 0);

  Image decoded;
  ASSERT_EQ(decode(readFile(dir / "stream.jpg"), 61, 47, c.bitsPerPixel, c.bits, decoded),
            VTJPEG_SUCCESS);
  EXPECT_EQ(maxDifference(decoded, source), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LibjpegToolsLossless,
    testing::Values(LosslessCase{"gray8", 8, 1, 8, ""}, LosslessCase{"gray12", 12, 1, 12, ""},
                    LosslessCase{"gray2", 2, 1, 8, ""}, LosslessCase{"gray5", 5, 1, 8, ""},
                    LosslessCase{"gray9", 9, 1, 16, ""}, LosslessCase{"gray14", 14, 1, 16, ""},
                    LosslessCase{"gray12_as_16", 12, 1, 16, ""},
                    LosslessCase{"gray16", 16, 1, 16, ""}, LosslessCase{"rgb8", 8, 3, 24, ""},
                    // Restart markers after every row and after every second row.
                    LosslessCase{"gray12_restart_rows", 12, 1, 12, "-z 61"},
                    LosslessCase{"rgb8_restart_two_rows", 8, 3, 24, "-z 122"}),
    caseName);

// PVRG's coder, for non-interleaved scans (one per component) of three and four components. Only
// first-order prediction without restart intervals: PVRG predicts the first line with predictors
// 2, 3, 6 and 7, and the lines after a restart marker, by rules of its own (libjpeg-tools' decoder
// disagrees with it there as well), and its interleaved coder fails on several components.
class PvrgLossless : public testing::TestWithParam<LosslessCase> {};

TEST_P(PvrgLossless, DecodesToTheSourceSamples) {
  VTDIC_REQUIRE_PEERS("pvrg-jpeg");
  const LosslessCase &c = GetParam();
  ScratchDir dir;
  Image source = testImage(41, 23, c.components, c.bits, 17);
  std::string files;
  for (int component = 0; component < c.components; ++component) {
    std::vector<uint8_t> plane; // 16-bit big-endian samples above 8 bits
    for (size_t i = component; i < source.samples.size(); i += c.components) {
      if (c.bits > 8) {
        plane.push_back(static_cast<uint8_t>(source.samples[i] >> 8));
      }
      plane.push_back(static_cast<uint8_t>(source.samples[i]));
    }
    std::string name = "c" + std::to_string(component) + ".raw";
    writeFile(dir / name, plane);
    files += " " + name;
  }
  ASSERT_EQ(run(dir, "pvrg-jpeg -iw 41 -ih 23 -k 1 -n -p " + std::to_string(c.bits) +
                         " -s stream.jpg" + files),
            0);
  Image decoded;
  ASSERT_EQ(decode(readFile(dir / "stream.jpg"), 41, 23, c.bitsPerPixel, c.bits, decoded),
            VTJPEG_SUCCESS);
  EXPECT_EQ(maxDifference(decoded, source), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, PvrgLossless,
                         testing::Values(LosslessCase{"rgb8", 8, 3, 24, ""},
                                         LosslessCase{"four8", 8, 4, 32, ""},
                                         LosslessCase{"three12", 12, 3, 48, ""},
                                         LosslessCase{"four16", 16, 4, 64, ""}),
                         caseName);

// dcmtk's `dcmcjpeg +el +sv N`: every predictor, from a native DICOM file.
class DcmtkLossless : public testing::TestWithParam<LosslessCase> {};

TEST_P(DcmtkLossless, DecodesToTheSourceSamples) {
  VTDIC_REQUIRE_PEERS("dcmcjpeg");
  const LosslessCase &c = GetParam();
  ScratchDir dir;
  Image source = testImage(53, 39, c.components, c.bits, 11);
  writeFile(dir / "source.raw", dicomFrameBytes(source));
  const int allocated = c.bits > 8 ? 16 : 8;
  ASSERT_EQ(run(dir, dicomFrames() + " native source.raw 39 53 " + std::to_string(c.components) +
                         " " + std::to_string(allocated) + " " + std::to_string(c.bits) +
                         " source.dcm"),
            0);
  ASSERT_EQ(run(dir, "dcmcjpeg +el " + c.option + " source.dcm coded.dcm && " + dicomFrames() +
                         " frame coded.dcm stream.jpg"),
            0);

  Image decoded;
  ASSERT_EQ(decode(readFile(dir / "stream.jpg"), 53, 39, c.bitsPerPixel, c.bits, decoded),
            VTJPEG_SUCCESS);
  EXPECT_EQ(maxDifference(decoded, source), 0);
}

std::vector<LosslessCase> dcmtkCases() {
  std::vector<LosslessCase> cases;
  static const char *names[3][8] = {
      {"", "gray8_sv1", "gray8_sv2", "gray8_sv3", "gray8_sv4", "gray8_sv5", "gray8_sv6", "gray8_sv7"},
      {"", "gray12_sv1", "gray12_sv2", "gray12_sv3", "gray12_sv4", "gray12_sv5", "gray12_sv6",
       "gray12_sv7"},
      {"", "gray16_sv1", "gray16_sv2", "gray16_sv3", "gray16_sv4", "gray16_sv5", "gray16_sv6",
       "gray16_sv7"}};
  const int bits[3] = {8, 12, 16};
  for (int b = 0; b < 3; ++b) {
    for (int sv = 1; sv <= 7; ++sv) {
      cases.push_back({names[b][sv], bits[b], 1, bits[b] > 8 ? 16 : 8, "+sv " + std::to_string(sv)});
    }
  }
  cases.push_back({"rgb8_sv1", 8, 3, 24, "+sv 1"});
  cases.push_back({"rgb8_sv7", 8, 3, 24, "+sv 7"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Streams, DcmtkLossless, testing::ValuesIn(dcmtkCases()), caseName);

// libjpeg-tools' 12-bit extended coder, with and without restart intervals, against that tool's
// own decoder. Its IDCT is a fast approximation, measured up to 4 steps of 4096 off the exact one.
TEST(LibjpegToolsExtended, DecodesAsLibjpegToolsDoes) {
  VTDIC_REQUIRE_PEERS("jpeg");
  for (std::string option : {"-q 85", "-q 40 -z 2"}) {
    ScratchDir dir;
    Image source = testImage(59, 37, 1, 12, 21);
    writePnm(dir / "source.pnm", source);
    ASSERT_EQ(run(dir, "jpeg " + option + " source.pnm stream.jpg && jpeg stream.jpg peer.pnm"), 0);
    Image decoded;
    ASSERT_EQ(decode(readFile(dir / "stream.jpg"), 59, 37, 12, 12, decoded), VTJPEG_SUCCESS)
        << option;
    EXPECT_LE(maxDifference(decoded, readPnm(dir / "peer.pnm", 12)), 4) << option;
  }
}

// Lossy and point-transformed streams have no exact source to compare with: they must decode
// as dcmtk's own decoder decodes them.
struct DecoderCase {
  const char *name;
  std::string option;
  int bits;
  int components;
  int bitsPerPixel;
  int tolerance; // IDCTs may round differently by 1
};

void PrintTo(const DecoderCase &c, std::ostream *out) { *out << c.name; }

class DcmtkDecodesAlike : public testing::TestWithParam<DecoderCase> {};

TEST_P(DcmtkDecodesAlike, SameSamplesAsDcmdjpeg) {
  VTDIC_REQUIRE_PEERS("dcmcjpeg", "dcmdjpeg");
  const DecoderCase &c = GetParam();
  ScratchDir dir;
  Image source = testImage(67, 45, c.components, c.bits, 5);
  writeFile(dir / "source.raw", dicomFrameBytes(source));
  ASSERT_EQ(run(dir, dicomFrames() + " native source.raw 45 67 " + std::to_string(c.components) +
                         (c.bits > 8 ? " 16 " : " 8 ") + std::to_string(c.bits) + " source.dcm"),
            0);
  ASSERT_EQ(run(dir, "dcmcjpeg " + c.option + " source.dcm coded.dcm && dcmdjpeg +cn coded.dcm " +
                         "plain.dcm && " + dicomFrames() + " frame coded.dcm stream.jpg && " +
                         dicomFrames() + " frame plain.dcm reference.raw"),
            0);

  Image decoded;
  ASSERT_EQ(decode(readFile(dir / "stream.jpg"), 67, 45, c.bitsPerPixel, c.bits, decoded),
            VTJPEG_SUCCESS);
  Image reference = fromDicomFrameBytes(readFile(dir / "reference.raw"), 67, 45, c.components, c.bits);
  EXPECT_LE(maxDifference(decoded, reference), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DcmtkDecodesAlike,
    // dcmcjpeg codes 12-bit lossless data at precision 16, which needs the 16-bit depth.
    testing::Values(DecoderCase{"lossless_point_transform", "+el +sv 4 +pt 3", 12, 1, 16, 0},
                    DecoderCase{"extended12", "+ee +q 85", 12, 1, 12, 1},
                    DecoderCase{"extended12_as_16", "+ee +q 40", 12, 1, 16, 1},
                    DecoderCase{"baseline_gray", "+eb +q 75", 8, 1, 8, 0},
                    DecoderCase{"progressive_gray", "+ep +q 75", 8, 1, 8, 0},
                    DecoderCase{"baseline_rgb_as_rgb", "+eb +cr +q 80", 8, 3, 24, 0}),
    [](const testing::TestParamInfo<DecoderCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace jpegtest
