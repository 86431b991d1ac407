// 8-bit DCT streams decode exactly as libjpeg-turbo's own decoder decodes them, rows laid out
// for the caller; and the module's own DCT decoder, which serves 12-bit streams, agrees with
// libjpeg-turbo on 8-bit streams to the last rounding step.
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include <cstdio>

#include <jpeglib.h>

#include "jpeg_test_support.h"
#include "peer_tools.h"
#include "stream_decoder.h"

namespace jpegtest {
namespace {

// libjpeg-turbo with its defaults, RGB or gray out.
Image libjpegTurboDecode(const std::vector<uint8_t> &stream) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream.data(), stream.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  Image image{static_cast<int>(info.output_width), static_cast<int>(info.output_height),
              info.output_components, 8, {}};
  std::vector<uint8_t> row(info.output_width * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    image.samples.insert(image.samples.end(), row.begin(), row.end());
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

// The resolution of the rows' header reaches the JFIF header of a gray stream.
TEST(BaselineResolution, DotsPerInchGoIntoTheJfifHeader) {
  std::vector<uint8_t> stream;
  ASSERT_EQ(encode(testImage(16, 16, 1, 8, 1), 8, 40, stream), VTJPEG_SUCCESS); // 3780 per metre
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream.data(), stream.size());
  jpeg_read_header(&info, TRUE);
  EXPECT_TRUE(info.saw_JFIF_marker);
  EXPECT_EQ(info.density_unit, 1); // dots per inch
  EXPECT_EQ(info.X_density, 96);
  EXPECT_EQ(info.Y_density, 96);
  jpeg_destroy_decompress(&info);
}

struct BaselineCase {
  const char *name;
  int components;
  std::string peerCommand; // empty: coded by the module (quality factor 40)
};
void PrintTo(const BaselineCase &c, std::ostream *out) { *out << c.name; }


class Baseline : public testing::TestWithParam<BaselineCase> {
protected:
  // A case whose stream a peer codes needs the peer's program.
  void SetUp() override {
    const std::string &command = GetParam().peerCommand;
    if (!command.empty())
      VTDIC_REQUIRE_PEERS(command.substr(0, command.find(' ')));
  }

  // The stream of the case, from source.pnm / source.dcm.
  void makeStream(const Image &source, std::vector<uint8_t> &stream) {
    const BaselineCase &c = GetParam();
    if (c.peerCommand.empty()) {
      EXPECT_EQ(encode(source, c.components == 3 ? 24 : 8, 40, stream), VTJPEG_SUCCESS);
      return;
    }
    writePnm(dir / "source.pnm", source);
    writeFile(dir / "source.raw", dicomFrameBytes(source));
    EXPECT_EQ(run(dir, dicomFrames() + " native source.raw " + std::to_string(source.height) + " " +
                           std::to_string(source.width) + " " + std::to_string(source.components) +
                           " 8 8 source.dcm"),
              0);
    EXPECT_EQ(run(dir, c.peerCommand), 0);
    stream = readFile(dir / "stream.jpg");
  }

  ScratchDir dir;
};

TEST_P(Baseline, DecodesAsLibjpegTurboDoes) {
  const BaselineCase &c = GetParam();
  Image source = testImage(69, 51, c.components, 8, 13);
  std::vector<uint8_t> stream;
  makeStream(source, stream);
  Image decoded;
  ASSERT_EQ(decode(stream, 69, 51, c.components == 3 ? 24 : 8, 8, decoded), VTJPEG_SUCCESS);
  EXPECT_EQ(maxDifference(decoded, libjpegTurboDecode(stream)), 0);
  EXPECT_LE(meanDifference(decoded, source), 12); // and it is the picture
}

// Gray sequential streams: the own decoder leaves colour and progressive streams to libjpeg-turbo.
class BaselineGray : public Baseline {};

TEST_P(BaselineGray, OwnDctDecoderAgrees) {
  Image source = testImage(69, 51, 1, 8, 17);
  std::vector<uint8_t> stream;
  makeStream(source, stream);
  vtjpeg::SampleImage planes;
  ASSERT_EQ(vtjpeg::decodeStream(stream.data(), stream.size(), planes), VTJPEG_SUCCESS);
  Image own{69, 51, 1, 8, {}};
  for (int y = 0; y < 51; ++y) {
    own.samples.insert(own.samples.end(), planes.planes[0].row(y), planes.planes[0].row(y) + 69);
  }
  EXPECT_LE(maxDifference(own, libjpegTurboDecode(stream)), 1);
}

const BaselineCase kOursGray{"ours_gray", 1, ""};
const BaselineCase kDcmtkGray{"dcmtk_gray", 1,
                              "dcmcjpeg +eb source.dcm coded.dcm && " + dicomFrames() +
                                  " frame coded.dcm stream.jpg"};

std::string baselineName(const testing::TestParamInfo<BaselineCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Streams, BaselineGray, testing::Values(kOursGray, kDcmtkGray), baselineName);

INSTANTIATE_TEST_SUITE_P(
    Streams, Baseline,
    testing::Values(
        kOursGray, BaselineCase{"ours_rgb", 3, ""}, kDcmtkGray,
        // YCbCr with 4:2:2 subsampling, converted back to RGB by the decoder.
        BaselineCase{"dcmtk_ycbcr422", 3, "dcmcjpeg +eb source.dcm coded.dcm && " + dicomFrames() +
                                              " frame coded.dcm stream.jpg"},
        BaselineCase{"dcmtk_progressive", 1, "dcmcjpeg +ep source.dcm coded.dcm && " +
                                                 dicomFrames() + " frame coded.dcm stream.jpg"},
        // YCbCr with 4:2:0 subsampling and restart markers.
        BaselineCase{"libjpeg_tools_ycbcr420", 3,
                     "jpeg -q 80 -bl -s 1x1,2x2,2x2 -z 3 source.pnm stream.jpg"}),
    baselineName);

} // namespace
} // namespace jpegtest
