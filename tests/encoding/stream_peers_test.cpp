// The streams inserted frames hold decode in independent codecs: with the frame's item written
// as a file, jpegdump or opj_dump shows the coding the transfer syntax names (the SOF marker,
// the wavelet filter), and jpeg (libjpeg-tools), djpeg or opj_decompress decode it, to the
// bitmap's values when lossless.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "encoding_test_util.h"
#include "peer_tools.h"
#include "temp_folder.h"

namespace {

using namespace encodingtest;

struct StreamCase {
  const char *what;
  int32_t compression, bits, quality;
  const char *dumper;  // prints the stream's coding
  const char *coding;  // what the dump shows
  const char *decoder; // command decoding stream.bin into image.pnm (or image.pgm)
  const char *output;
};

std::string Output(const std::string &command) { return peers::Run(command).output; }

// The next number of a PNM header, past white space and "#" comment lines.
uint32_t HeaderNumber(std::istream &in) {
  for (int c = in.peek(); c == '#' || std::isspace(c); c = in.peek())
    if (c == '#')
      in.ignore(1 << 16, '\n');
    else
      in.get();
  uint32_t value = 0;
  in >> value;
  return value;
}

// The samples of a binary PGM or PPM file (8 or 16 bits, big endian), one per sample.
std::vector<uint32_t> ReadPnm(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic(2, '\0');
  in.read(magic.data(), 2);
  const uint32_t width = HeaderNumber(in), height = HeaderNumber(in), top = HeaderNumber(in);
  in.get();
  const uint32_t samples = magic == "P6" ? 3 : 1;
  const uint32_t bytes = top > 255 ? 2 : 1;
  std::vector<uint32_t> values;
  for (uint64_t i = 0; i < uint64_t{width} * height * samples; ++i) {
    uint32_t v = 0;
    for (uint32_t b = 0; b < bytes; ++b)
      v = v << 8 | uint8_t(in.get());
    values.push_back(v);
  }
  return values;
}

class Streams : public testing::TestWithParam<StreamCase> {};

TEST_P(Streams, PeersReadTheCodingAndDecodeIt) {
  const StreamCase &c = GetParam();
  VTDIC_REQUIRE_PEERS("jpegdump", "jpeg", "djpeg", "opj_dump", "opj_decompress");
  // 16 x 8 gray values (12 valid bits for 16) or colour, distinct and smooth.
  Bitmap bitmap;
  Bytes rows;
  std::vector<uint32_t> expected;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t v = uint32_t(x * 9 + y * 14);
      if (c.bits == 16) {
        rows.insert(rows.end(), {uint8_t(v * 13), uint8_t((v * 13) >> 8)});
        expected.push_back(v * 13);
      } else if (c.bits == 24) {
        rows.insert(rows.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)});
        expected.insert(expected.end(), {v / 2, 255 - v, v});
      } else {
        rows.push_back(uint8_t(v));
        expected.push_back(v);
      }
    }
  MakeBitmap(bitmap, 16, 8, c.bits, rows);
  if (c.bits == 16) {
    bitmap.record.lowBit = 0;
    bitmap.record.highBit = 11;
  }
  VDicomDS ds;
  ASSERT_EQ(ds.InsertImage(nullptr, &bitmap.record, 0, c.compression, c.bits == 24 ? 3 : 1, 0,
                           c.quality, 0, nullptr, nullptr),
            VTDIC_OK);
  uint32_t size = 0;
  ASSERT_EQ(ds.GetFrameBinaryData(nullptr, 0, nullptr, &size), VTDIC_OK);
  std::string stream(size, '\0');
  ASSERT_EQ(ds.GetFrameBinaryData(nullptr, 0, reinterpret_cast<uint8_t *>(stream.data()), &size),
            VTDIC_OK);
  TempFolder folder;
  std::ofstream(folder.File("stream.bin"), std::ios::binary) << stream;
  const std::string dump = Output("cd '" + folder.Path() + "' && " + c.dumper);
  EXPECT_NE(dump.find(c.coding), std::string::npos) << dump;
  const std::string decoded = Output("cd '" + folder.Path() + "' && " + c.decoder);
  const std::vector<uint32_t> values = ReadPnm(folder.File(c.output));
  ASSERT_EQ(values.size(), expected.size()) << decoded;
  if (c.quality == 0) {
    EXPECT_EQ(values, expected);
  }
}

const StreamCase kStreamCases[] = {
    {"JPEG lossless 8 bits", 2, 8, 0, "jpegdump < stream.bin", "SOF3",
     "jpeg stream.bin image.pnm", "image.pnm"},
    {"JPEG lossless 12 of 16 bits", 2, 16, 0, "jpegdump < stream.bin", "SOF3",
     "jpeg stream.bin image.pnm", "image.pnm"},
    {"JPEG lossless RGB", 2, 24, 0, "jpegdump < stream.bin", "SOF3",
     "jpeg stream.bin image.pnm", "image.pnm"},
    {"JPEG baseline", 3, 8, 10, "jpegdump < stream.bin", "SOF0",
     "djpeg -pnm -outfile image.pnm stream.bin", "image.pnm"},
    {"JPEG extended 12 bits", 3, 16, 10, "jpegdump < stream.bin", "SOF1",
     "jpeg stream.bin image.pnm", "image.pnm"},
    {"JPEG baseline RGB", 3, 24, 10, "jpegdump < stream.bin", "SOF0",
     "djpeg -pnm -outfile image.pnm stream.bin", "image.pnm"},
    {"JPEG 2000 lossless", 6, 8, 0, "cp stream.bin s.j2k && opj_dump -i s.j2k", "qmfbid=1",
     "cp stream.bin s.j2k && opj_decompress -i s.j2k -o image.pgm", "image.pgm"},
    {"JPEG 2000 lossless 12 of 16 bits", 6, 16, 0, "cp stream.bin s.j2k && opj_dump -i s.j2k",
     "qmfbid=1", "cp stream.bin s.j2k && opj_decompress -i s.j2k -o image.pgm",
     "image.pgm"},
    {"JPEG 2000 lossy", 7, 8, 10, "cp stream.bin s.j2k && opj_dump -i s.j2k", "qmfbid=0",
     "cp stream.bin s.j2k && opj_decompress -i s.j2k -o image.pgm", "image.pgm"},
};

std::string Name(const testing::TestParamInfo<StreamCase> &info) {
  std::string name;
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Codings, Streams, testing::ValuesIn(kStreamCases), Name);

} // namespace
