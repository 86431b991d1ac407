// Lossless coding checked against OpenJPEG's own tools in both directions: what we encode,
// opj_decompress must give back exactly; what opj_compress encodes, we must give back exactly.
#include <gtest/gtest.h>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

struct PeerCase {
  uint32_t depth;
  bool isSigned;
  uint32_t components;
};

void PrintTo(const PeerCase &c, std::ostream *os) {
  *os << c.depth << (c.isSigned ? "-bit signed, " : "-bit unsigned, ") << c.components
      << " component(s)";
}

std::string caseName(const testing::TestParamInfo<PeerCase> &info) {
  return std::to_string(info.param.depth) + (info.param.isSigned ? "bitSigned" : "bitUnsigned") +
         (info.param.components == 3 ? "Colour" : "Gray");
}

class PeerRoundTrip : public testing::TestWithParam<PeerCase> {
protected:
  // Odd sizes, so rows carry padding and tiles do not divide the image.
  Samples source() const {
    const PeerCase &p = GetParam();
    return patternSamples(45, 37, p.components, p.depth, p.isSigned);
  }
  TempDir dir;
};

TEST_P(PeerRoundTrip, OurStreamDecodedByOpjDecompress) {
  const Samples samples = source();
  const Encoded encoded = encodeLossless(samples);
  ASSERT_EQ(encoded.result, VTJ2K_OK);
  writeFile(dir / "ours.j2k", encoded.bytes);
  const auto decoded = dir / ("peer" + peerExtension(samples));
  ASSERT_EQ(run("opj_decompress -i " + (dir / "ours.j2k").string() + " -o " + decoded.string()), 0);
  EXPECT_EQ(readPeerImage(decoded, samples).values, samples.values);
}

TEST_P(PeerRoundTrip, OpjCompressStreamDecodedByUs) {
  const Samples samples = source();
  const auto input = dir / ("input" + peerExtension(samples));
  writePeerImage(input, samples);
  const std::string raw = samples.isSigned ? " -F " + peerRawFormat(samples) : "";
  ASSERT_EQ(
      run("opj_compress -n 5 -i " + input.string() + raw + " -o " + (dir / "peer.j2k").string()),
      0);
  Samples decoded;
  int32_t isSigned = -1;
  TestBitmap bitmap(samples.width, samples.height,
                    bitmapBitsFor(samples.components, samples.depth));
  ASSERT_EQ(decode(readFile(dir / "peer.j2k"), bitmap,
                   static_cast<int32_t>(samples.depth * samples.components), &isSigned),
            VTJ2K_OK);
  EXPECT_EQ(isSigned, samples.isSigned ? 1 : 0);
  EXPECT_EQ(bitmap.load(samples.depth, samples.isSigned).values, samples.values);
}

std::vector<PeerCase> allCases() {
  std::vector<PeerCase> cases;
  for (uint32_t depth : {8u, 12u, 16u}) {
    for (bool isSigned : {false, true}) {
      for (uint32_t components : {1u, 3u}) {
        cases.push_back({depth, isSigned, components});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PeerRoundTrip, testing::ValuesIn(allCases()), caseName);

// JP2 files carry the codestream in a box; the module finds it there too, and fltInfo reports
// the image opj_compress was given.
TEST(PeerJp2, Jp2FileFromOpjCompressDecodes) {
  TempDir dir;
  const Samples samples = patternSamples(40, 33, 3, 8, false);
  writePeerImage(dir / "input.ppm", samples);
  ASSERT_EQ(run("opj_compress -n 5 -i " + (dir / "input.ppm").string() + " -o " +
                (dir / "peer.jp2").string()),
            0);
  std::vector<uint8_t> bytes = readFile(dir / "peer.jp2");

  VTJ2K_INFO_REQUEST info{};
  info.size = VTJ2K_INFO_REQUEST_SIZE;
  info.fileName = VTJ2K_MEMORY_FILE_NAME;
  info.file.data = bytes.data();
  info.file.length = info.file.capacity = static_cast<uint32_t>(bytes.size());
  ASSERT_EQ(fltInfo(&info), VTJ2K_OK);
  EXPECT_EQ(info.width, 40);
  EXPECT_EQ(info.height, 33);
  EXPECT_EQ(info.components, 3);
  EXPECT_EQ(info.bitsPerPixel, 24);
  EXPECT_EQ(info.isSigned, 0);

  Samples decoded;
  ASSERT_EQ(decodeAs(bytes, samples, decoded), VTJ2K_OK);
  EXPECT_EQ(decoded.values, samples.values);
}

// The library labels colour streams by the options (YBR_RCT, YBR_ICT): the stream must carry the
// component transform exactly when the option asks for it, in the wavelet the control selects.
TEST(PeerDump, ColourTransformAndWaveletFollowTheOptions) {
  TempDir dir;
  const TestBitmap bitmap(patternSamples(32, 32, 3, 8, false));
  struct Case {
    uint32_t colorTransform, compressionControl;
    const char *mct, *wavelet; // as opj_dump prints them: qmfbid 1 is 5/3, 0 is 9/7
  };
  for (const Case &c : {Case{1, 0, "mct=1", "qmfbid=1"}, Case{0, 0, "mct=0", "qmfbid=1"},
                        Case{1, 3, "mct=1", "qmfbid=0"}}) {
    SCOPED_TRACE(std::string(c.mct) + " " + c.wavelet);
    _tagFILEJ2KOPTIONS options = defaultOptions();
    options.colorTransform = c.colorTransform;
    options.compressionControl = c.compressionControl;
    const Encoded encoded = encode(bitmap, 24, false, options, 10);
    ASSERT_EQ(encoded.result, VTJ2K_OK);
    writeFile(dir / "ours.j2k", encoded.bytes);
    ASSERT_EQ(
        run("opj_dump -i " + (dir / "ours.j2k").string() + " -o " + (dir / "dump.txt").string()),
        0);
    const std::vector<uint8_t> dump = readFile(dir / "dump.txt");
    const std::string text(dump.begin(), dump.end());
    EXPECT_NE(text.find(c.mct), std::string::npos) << text;
    EXPECT_NE(text.find(c.wavelet), std::string::npos) << text;
  }
}

} // namespace
} // namespace j2ktest
