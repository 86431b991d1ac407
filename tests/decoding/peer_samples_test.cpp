// Frames decoded to stored samples beside the peers on real files: every frame of each file
// gives the values pydicom reads from it, or from a peer's native decompression of it (dcmdjpeg
// for JPEG, gdcmconv --raw for JPEG 2000), each masked to Bits Stored; first a table of chosen
// files and the streams peers code, then every sample file the peers' packages install.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"
#include "peer_tools.h"
#include "temp_folder.h"

namespace {

using vtdic::imaging::DecodeFrameToNative;

const std::string kHelper = std::string(VTDIC_SOURCE_DIR) + "/tests/decoding/stored_samples.py";

struct PeerCase {
  const char *what;
  const char *file;    // in pydicom's test files
  const char *decoder; // the peer's command making native.dcm from source.dcm; null: pydicom
  int32_t tolerance;   // largest difference allowed (lossy streams decode within a step or two)
};

// A peer codes the native file (made first by a peer where the sample file is compressed); we
// decode its coded.dcm to the samples of the native source.dcm.
struct CodedCase {
  const char *what;
  const char *file;  // native, in pydicom's test files
  const char *coder; // the peer's command making coded.dcm from source.dcm
  int32_t tolerance;
};

// A frame's stored values in the helper's order (row, pixel, sample), masked to bits stored.
std::vector<uint32_t> SampleValues(const std::vector<uint8_t> &native, const _IMAGEINFO &info) {
  const uint64_t pixels = uint64_t(info.rows) * uint32_t(info.columns);
  const auto samples = uint32_t(info.samplesPerPixel);
  const uint32_t mask = info.bitsStored >= 32 ? 0xFFFFFFFFu : (1u << info.bitsStored) - 1;
  std::vector<uint32_t> values;
  values.reserve(pixels * samples);
  if (info.bitsAllocated == 1) { // a continuous stream, least significant bit first
    for (uint64_t i = 0; i < pixels; ++i)
      values.push_back(native[i / 8] >> (i % 8) & 1u);
    return values;
  }
  if (info.bitsAllocated == 12) { // a stream of 12-bit samples
    for (uint64_t i = 0; i < pixels * samples; ++i) {
      const uint64_t at = i * 3 / 2;
      const uint32_t pair = native[at] | uint32_t{at + 1 < native.size() ? native[at + 1] : 0u}
                                             << 8;
      values.push_back((i % 2 ? pair >> 4 : pair) & 0xFFF & mask);
    }
    return values;
  }
  const uint32_t bytes = uint32_t(info.bitsAllocated + 7) / 8;
  const auto columns = uint32_t(info.columns);
  for (uint64_t p = 0; p < pixels; ++p)
    for (uint32_t s = 0; s < samples; ++s) {
      // YBR_FULL_422: Y Y Cb Cr for each pair of pixels, as pydicom expands it
      const uint64_t pair = (p / columns * ((columns + 1) / 2) + p % columns / 2) * 4;
      const uint64_t at = vtdic::imaging::IsNative422(info)
                              ? (pair + (s == 0 ? p % columns % 2 : s + 1)) * bytes
                          : info.planarConfiguration == 1 ? (s * pixels + p) * bytes
                                                          : (p * samples + s) * bytes;
      uint32_t value = 0;
      for (uint32_t b = 0; b < bytes; ++b)
        value |= uint32_t{native[at + b]} << (8 * b);
      values.push_back(value & mask);
    }
  return values;
}

std::vector<uint32_t> ReadValues(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  std::vector<uint32_t> values(bytes.size() / 4);
  for (size_t i = 0; i < values.size(); ++i)
    for (int b = 0; b < 4; ++b)
      values[i] |= uint32_t{static_cast<uint8_t>(bytes[i * 4 + b])} << (8 * b);
  return values;
}

// Our stored values of every frame of the file's root pixel data, frame after frame; the result
// of the first frame that does not decode (0 when all do).
uint16_t OurValues(const std::string &path, std::vector<uint32_t> &ours) {
  VDicomDS ds;
  if (uint16_t result = ds.LoadDS(path.c_str(), 0))
    return result;
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  if (!pixelData)
    return VTDIC_ERR_FRAME;
  _IMAGEINFO info;
  if (uint16_t result = vtdic::imaging::Describe(ds, pixelData, info, false))
    return result;
  for (uint32_t frame = 0; frame < uint32_t(info.frameCount); ++frame) {
    std::vector<uint8_t> native;
    if (uint16_t result = DecodeFrameToNative(ds, pixelData, info, frame, native))
      return result;
    EXPECT_EQ(native.size(), info.frameSize);
    const std::vector<uint32_t> values = SampleValues(native, info);
    ours.insert(ours.end(), values.begin(), values.end());
  }
  return VTDIC_OK;
}

// How many values differ by more than `tolerance` (all of them when the counts differ), and
// the largest difference.
size_t Differing(const std::vector<uint32_t> &ours, const std::vector<uint32_t> &expected,
                 int32_t tolerance, int64_t &largest) {
  largest = 0;
  if (ours.size() != expected.size())
    return std::max(ours.size(), expected.size());
  size_t differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const int64_t difference = std::llabs(int64_t{ours[i]} - int64_t{expected[i]});
    differing += difference > tolerance;
    largest = std::max(largest, difference);
  }
  return differing;
}

// Our stored values of every frame of `path`, beside the helper's output; the largest
// difference over `tolerance` fails the test.
void ExpectSamples(const std::string &path, const std::vector<uint32_t> &expected,
                   int32_t tolerance) {
  std::vector<uint32_t> ours;
  ASSERT_EQ(OurValues(path, ours), VTDIC_OK);
  ASSERT_EQ(ours.size(), expected.size());
  int64_t largest = 0;
  EXPECT_EQ(Differing(ours, expected, tolerance, largest), 0u) << "largest difference " << largest;
}

class PeerSamples : public testing::TestWithParam<PeerCase> {};

TEST_P(PeerSamples, EveryFrameHasThePeersValues) {
  const PeerCase &c = GetParam();
  const std::string source = std::string(peers::kPydicomTestFiles) + "/" + c.file;
  const std::string decoder =
      c.decoder ? std::string(c.decoder).substr(0, std::string(c.decoder).find(' ')) : "";
  const std::string missing =
      peers::Missing({"/usr/bin/python3", source, decoder.empty() ? "/usr/bin/python3" : decoder});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  TempFolder folder;
  std::string command = "cd '" + folder.Path() + "' && cp '" + source + "' source.dcm && ";
  if (c.decoder)
    command += std::string(c.decoder) + " && /usr/bin/python3 " + kHelper +
               " source.dcm peer.raw native.dcm";
  else
    command += "/usr/bin/python3 " + kHelper + " source.dcm peer.raw";
  ASSERT_EQ(std::system((command + " >log.txt 2>&1").c_str()), 0) << command;
  ExpectSamples(source, ReadValues(folder.File("peer.raw")), c.tolerance);
}

const PeerCase kPeerCases[] = {
    {"native 16-bit signed", "CT_small.dcm", nullptr, 0},
    {"native implicit", "MR_small_implicit.dcm", nullptr, 0},
    {"native big endian", "MR_small_bigendian.dcm", nullptr, 0},
    {"native RGB", "SC_rgb_small_odd.dcm", nullptr, 0},
    {"native 32-bit frames", "rtdose.dcm", nullptr, 0},
    {"native 1-bit", "liver_1frame.dcm", nullptr, 0},
    {"native 8-bit deflated", "image_dfl.dcm", nullptr, 0},
    {"RLE 16-bit", "MR_small_RLE.dcm", nullptr, 0},
    {"RLE RGB 2 frames", "SC_rgb_rle_2frame.dcm", nullptr, 0},
    {"RLE RGB 16-bit 2 frames", "SC_rgb_rle_16bit_2frame.dcm", nullptr, 0},
    {"RLE RGB 32-bit 2 frames", "SC_rgb_rle_32bit_2frame.dcm", nullptr, 0},
    {"RLE 32-bit 15 frames", "rtdose_rle.dcm", nullptr, 0},
    {"JPEG lossless RGB", "SC_rgb_jpeg_gdcm.dcm", "dcmdjpeg source.dcm native.dcm", 0},
    {"JPEG extended 12-bit", "JPGExtended.dcm", "dcmdjpeg source.dcm native.dcm", 1},
    {"JPEG extended 12-bit scan with Se 0", "JPEG-lossy.dcm", "dcmdjpeg source.dcm native.dcm", 1},
    {"JPEG baseline YBR", "SC_rgb_jpeg_dcmtk.dcm", "dcmdjpeg source.dcm native.dcm", 2},
    {"JPEG baseline RGB", "SC_rgb_dcmtk_+eb+cr.dcm", "dcmdjpeg source.dcm native.dcm", 2},
    {"JPEG baseline YBR 422", "SC_rgb_dcmtk_+eb+cy+s2.dcm", "dcmdjpeg source.dcm native.dcm", 2},
    {"J2K lossless 16-bit", "MR_small_jp2klossless.dcm", "gdcmconv --raw source.dcm native.dcm", 0},
    {"J2K 14 of 16 bits signed", "693_J2KI.dcm", "gdcmconv --raw source.dcm native.dcm", 0},
    {"J2K lossy 16-bit", "JPEG2000.dcm", "gdcmconv --raw source.dcm native.dcm", 0},
    {"J2K RGB", "SC_rgb_gdcm_KY.dcm", "gdcmconv --raw source.dcm native.dcm", 0},
    {"J2K signed stream in unsigned file", "J2K_pixelrep_mismatch.dcm",
     "gdcmconv --raw source.dcm native.dcm", 0},
    {"J2K YBR_RCT", "GDCMJ2K_TextGBR.dcm", "gdcmconv --raw source.dcm native.dcm", 0},
    {"JPEG baseline YBR 422 no subsampling", "SC_rgb_dcmtk_+eb+cy+np.dcm",
     "dcmdjpeg source.dcm native.dcm", 2},
    {"JPEG baseline RGB no colour transform", "SC_jpeg_no_color_transform.dcm",
     "dcmdjpeg source.dcm native.dcm", 2},
    {"JPEG baseline RGB no colour transform 2", "SC_jpeg_no_color_transform_2.dcm",
     "dcmdjpeg source.dcm native.dcm", 2},
    {"JPEG baseline RGB lossy gdcm", "SC_rgb_jpeg_lossy_gdcm.dcm", "dcmdjpeg source.dcm native.dcm",
     2},
    {"JPEG baseline RGB Adobe marker", "SC_rgb_jpeg_app14_dcmd.dcm",
     "dcmdjpeg source.dcm native.dcm", 2},
    {"native YBR_FULL_422", "SC_ybr_full_422_uncompressed.dcm", nullptr, 0},
    {"native RGB big endian", "ExplVR_BigEnd.dcm", nullptr, 0},
};

template <class Case> std::string CaseName(const testing::TestParamInfo<Case> &info) {
  std::string name;
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, PeerSamples, testing::ValuesIn(kPeerCases), CaseName<PeerCase>);

class PeerStreams : public testing::TestWithParam<CodedCase> {};

TEST_P(PeerStreams, DecodeToTheNativeOriginal) {
  const CodedCase &c = GetParam();
  const std::string source = std::string(peers::kPydicomTestFiles) + "/" + c.file;
  const std::string coder = std::string(c.coder).substr(0, std::string(c.coder).find(' '));
  const std::string missing = peers::Missing({"/usr/bin/python3", source, coder});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  TempFolder folder;
  const std::string command = "cd '" + folder.Path() + "' && cp '" + source + "' source.dcm && " +
                              c.coder + " && /usr/bin/python3 " + kHelper + " source.dcm peer.raw";
  ASSERT_EQ(std::system((command + " >log.txt 2>&1").c_str()), 0) << command;
  ExpectSamples(folder.File("coded.dcm"), ReadValues(folder.File("peer.raw")), c.tolerance);
}

const CodedCase kCodedCases[] = {
    {"dcmcjpeg lossless SV1 16 bits", "CT_small.dcm", "dcmcjpeg +e1 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV1 12 bits in a 16-bit stream", "JPGExtended.dcm",
     "dcmdjpeg source.dcm n.dcm && mv n.dcm source.dcm && dcmcjpeg +e1 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV2", "MR_small.dcm", "dcmcjpeg +el +sv 2 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV3", "MR_small.dcm", "dcmcjpeg +el +sv 3 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV4", "MR_small.dcm", "dcmcjpeg +el +sv 4 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV5", "MR_small.dcm", "dcmcjpeg +el +sv 5 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV6", "MR_small.dcm", "dcmcjpeg +el +sv 6 source.dcm coded.dcm", 0},
    {"dcmcjpeg lossless SV7", "MR_small.dcm", "dcmcjpeg +el +sv 7 source.dcm coded.dcm", 0},
    {"dcmcjpeg baseline RGB", "SC_rgb_small_odd.dcm", "dcmcjpeg +eb source.dcm coded.dcm", 12},
    {"dcmcjpeg lossless RGB", "SC_rgb_small_odd.dcm", "dcmcjpeg +e1 source.dcm coded.dcm", 0},
    {"gdcmconv JPEG 2000 lossless", "CT_small.dcm", "gdcmconv --j2k source.dcm coded.dcm", 0},
    {"gdcmconv JPEG 2000 lossless RGB 2 frames", "SC_rgb_rle_2frame.dcm",
     "dcmdrle source.dcm n.dcm && mv n.dcm source.dcm && gdcmconv --j2k source.dcm coded.dcm", 0},
    {"gdcmconv JPEG lossless", "MR_small.dcm", "gdcmconv --jpeg source.dcm coded.dcm", 0},
    {"gdcmconv RLE", "CT_small.dcm", "gdcmconv --rle source.dcm coded.dcm", 0},
};

INSTANTIATE_TEST_SUITE_P(Peers, PeerStreams, testing::ValuesIn(kCodedCases), CaseName<CodedCase>);

// Lossy streams a peer codes from a 12-bit native file made from a sample: we decode coded.dcm
// to what dcmdjpeg decodes from it (native.dcm), within a step or two. The 12-bit sources: the
// gray of JPGExtended.dcm as dcmdjpeg gives it, the colour of SC_rgb_rle.dcm times 16.
const std::string kGray12 = "dcmdjpeg source.dcm n.dcm && mv n.dcm source.dcm";
const std::string kColour12 =
    "/usr/bin/python3 -c \"import pydicom; d = pydicom.dcmread('source.dcm'); "
    "a = d.pixel_array.astype('<u2') * 16 + 7; d.BitsAllocated = 16; d.BitsStored = 12; "
    "d.HighBit = 11; d.PixelData = a.tobytes(); d.file_meta.TransferSyntaxUID = "
    "'1.2.840.10008.1.2.1'; d.save_as('source.dcm')\"";

struct LossyCase {
  const char *what;
  const char *file;
  const std::string *prepare; // makes the 12-bit source.dcm
  const char *coding;         // dcmcjpeg's options, or with "jpeg -s": the sampling jpeg codes
  int32_t tolerance = 2;
};

class PeerLossyStreams : public testing::TestWithParam<LossyCase> {};

TEST_P(PeerLossyStreams, DecodeAsDcmdjpeg) {
  const LossyCase &c = GetParam();
  const std::string source = std::string(peers::kPydicomTestFiles) + "/" + c.file;
  const std::string missing =
      peers::Missing({"/usr/bin/python3", source, "dcmcjpeg", "dcmdjpeg", "jpeg"});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  TempFolder folder;
  const std::string coding = c.coding;
  const std::string coder = coding.rfind("jpeg -s ", 0) == 0
                                ? "/usr/bin/python3 " + std::string(VTDIC_SOURCE_DIR) +
                                      "/tests/decoding/jpeg_coded.py source.dcm coded.dcm " +
                                      coding.substr(8)
                                : "dcmcjpeg " + coding + " source.dcm coded.dcm";
  const std::string command = "cd '" + folder.Path() + "' && cp '" + source + "' source.dcm && " +
                              *c.prepare + " && " + coder +
                              " && dcmdjpeg coded.dcm native.dcm && " + "/usr/bin/python3 " +
                              kHelper + " coded.dcm peer.raw native.dcm";
  ASSERT_EQ(std::system((command + " >log.txt 2>&1").c_str()), 0) << command;
  ExpectSamples(folder.File("coded.dcm"), ReadValues(folder.File("peer.raw")), c.tolerance);
}

const LossyCase kLossyCases[] = {
    {"12-bit gray extended", "JPGExtended.dcm", &kGray12, "+ee"},
    {"12-bit gray progressive", "JPGExtended.dcm", &kGray12, "+ep"},
    {"12-bit gray spectral selection", "JPGExtended.dcm", &kGray12, "+es"},
    {"12-bit colour extended YCbCr 444", "SC_rgb_rle.dcm", &kColour12, "+ee +s4"},
    {"12-bit colour extended RGB", "SC_rgb_rle.dcm", &kColour12, "+ee +cr"},
    {"12-bit colour progressive YCbCr 444", "SC_rgb_rle.dcm", &kColour12, "+ep +s4"},
    {"12-bit colour spectral selection RGB", "SC_rgb_rle.dcm", &kColour12, "+es +cr"},
    {"12-bit colour extended YCbCr 422", "SC_rgb_rle.dcm", &kColour12, "+ee +s2"},
    {"12-bit colour extended YCbCr 422 labelled YBR_FULL", "SC_rgb_rle.dcm", &kColour12, "+ee +n2"},
    {"12-bit colour extended YCbCr 411", "SC_rgb_rle.dcm", &kColour12, "+ee +n1"},
    {"12-bit colour progressive YCbCr 422", "SC_rgb_rle.dcm", &kColour12, "+ep +s2"},
    // one sample in 30000 differs by 3: dcmdjpeg's integer transform and fixed-point colour
    // conversion against our floating-point ones, both chroma errors scaled by 1.772
    {"12-bit colour extended YCbCr 420 from jpeg", "SC_rgb_rle.dcm", &kColour12,
     "jpeg -s 1x1,2x2,2x2", 3},
    {"12-bit colour extended YCbCr 422 from jpeg", "SC_rgb_rle.dcm", &kColour12,
     "jpeg -s 1x1,2x1,2x1"},
};

INSTANTIATE_TEST_SUITE_P(Peers, PeerLossyStreams, testing::ValuesIn(kLossyCases),
                         CaseName<LossyCase>);

// Every file with pixel data among the sample files the peers' packages install: what a peer
// decodes from it (peer_reference.py chooses the peer), we decode to the same stored values of
// every frame; 8-bit lossy JPEG also within 2 of djpeg on the same streams. Files that differ
// for a known reason, or that no peer decodes, are listed with the reason and the result we give
// in sample_expectations.txt.
const char *const kSampleRoots[][2] = {
    {"pydicom", "/usr/lib/python3/dist-packages/pydicom/data"},
    {"gdcm", "/usr/share/doc/libgdcm3.0/examples"},
    {"dicom3tools", "/usr/share/doc/dicom3tools/examples"},
};

struct SampleFile {
  std::string name; // the test's name: root and relative path
  std::string path;
};

std::vector<SampleFile> ListSampleFiles() {
  const std::set<std::string> skipped = {".py", ".pyc", ".json", ".md", ".txt", ".gz", ".dump"};
  std::vector<SampleFile> files;
  for (const auto &root : kSampleRoots) {
    std::error_code missing; // a missing root fails in the test of its files' helper instead
    for (auto it = std::filesystem::recursive_directory_iterator(root[1], missing);
         !missing && it != std::filesystem::recursive_directory_iterator(); it.increment(missing)) {
      const std::filesystem::path &path = it->path();
      if (!it->is_regular_file() || skipped.count(path.extension().string()) ||
          path.filename().string().rfind("README", 0) == 0)
        continue;
      std::string name =
          std::string(root[0]) + "_" + std::filesystem::relative(path, root[1]).string();
      for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      files.push_back({name, path.string()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const SampleFile &a, const SampleFile &b) { return a.name < b.name; });
  return files;
}

// One reviewed difference: the file (by its name in its folder), what differs, the reason.
struct Expectation {
  // "result N": we give result N; "peer NAME": compared with NAME's values; "djpeg-differs";
  // "pixel-data-pydicom-misses"
  std::string kind;
  std::string peer;
  int32_t result = 0;
  std::string reason;
};

std::map<std::string, Expectation> Expectations() {
  std::ifstream in(std::string(VTDIC_SOURCE_DIR) + "/tests/decoding/sample_expectations.txt");
  std::map<std::string, Expectation> expectations;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string file;
    Expectation e;
    fields >> file >> e.kind;
    if (e.kind == "result")
      fields >> e.result;
    else if (e.kind == "peer")
      fields >> e.peer;
    std::getline(fields >> std::ws, e.reason);
    expectations[file] = e;
  }
  return expectations;
}

std::string FirstLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

class SampleFiles : public testing::TestWithParam<SampleFile> {};

TEST_P(SampleFiles, DecodeAsThePeersDo) {
  const SampleFile &sample = GetParam();
  const std::string reference = std::string(VTDIC_SOURCE_DIR) + "/tests/decoding/peer_reference.py";
  const std::string missing =
      peers::Missing({"/usr/bin/python3", "dcmdjpeg", "dcmdrle", "gdcmconv", "djpeg", sample.path});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  const std::string file = std::filesystem::path(sample.path).filename().string();
  const std::map<std::string, Expectation> expectations = Expectations();
  const auto listed = expectations.find(file);
  const Expectation *expected = listed == expectations.end() ? nullptr : &listed->second;
  SCOPED_TRACE(expected
                   ? "listed: " + expected->kind + " " + expected->peer + " " + expected->reason
                   : std::string("not listed"));
  TempFolder folder;
  const std::string command = "/usr/bin/python3 " + reference + " '" + sample.path + "' '" +
                              folder.Path() + "' " + (expected ? expected->peer : "") + " >'" +
                              folder.File("log.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << FirstLine(folder.File("log.txt"));
  const std::string status = FirstLine(folder.File("status.txt"));
  SCOPED_TRACE(status);

  std::vector<uint32_t> ours;
  const uint16_t result = OurValues(sample.path, ours);
  if (status == "no-pixel-data") { // nor do we find a frame, unless listed
    const bool listedMiss = expected && expected->kind == "pixel-data-pydicom-misses";
    EXPECT_EQ(result != VTDIC_OK || ours.empty(), !listedMiss) << "our result " << result;
    return;
  }
  if (status.rfind("undecoded", 0) == 0) { // no peer decodes it: we give the listed result
    ASSERT_TRUE(expected && expected->kind == "result") << "not in sample_expectations.txt";
    EXPECT_EQ(result, expected->result);
    return;
  }
  std::istringstream fields(status);
  std::string word, peer;
  int32_t tolerance = 0;
  fields >> word >> peer >> tolerance;
  ASSERT_EQ(word, "peer");
  if (expected && expected->kind == "result") {
    EXPECT_EQ(result, expected->result) << "a result listed for a file " << peer << " decodes";
    return;
  }
  ASSERT_EQ(result, VTDIC_OK) << peer << " decodes it";
  int64_t largest = 0;
  EXPECT_EQ(Differing(ours, ReadValues(folder.File("reference.raw")), tolerance, largest), 0u)
      << "beside " << peer << ", largest difference " << largest;
  if (std::filesystem::exists(folder.File("djpeg.raw"))) {
    const size_t differing = Differing(ours, ReadValues(folder.File("djpeg.raw")), 2, largest);
    if (expected && expected->kind == "djpeg-differs")
      EXPECT_GT(differing, 0u) << "listed as differing from djpeg, but it does not";
    else
      EXPECT_EQ(differing, 0u) << "beside djpeg, largest difference " << largest;
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, SampleFiles, testing::ValuesIn(ListSampleFiles()),
                         [](const testing::TestParamInfo<SampleFile> &info) {
                           return info.param.name;
                         });

// JPEG 2000 frames whose chroma components are subsampled decode to full-size samples, each
// subsampled value standing for the pixels it covers (opj_decompress decodes the streams).
struct SubsampledCase {
  const char *what;
  int width, height, dx, dy;
  const char *photometric;
};

class SubsampledJ2k : public testing::TestWithParam<SubsampledCase> {};

TEST_P(SubsampledJ2k, DecodeToFullSizeSamples) {
  const SubsampledCase &c = GetParam();
  const std::string missing =
      peers::Missing({"/usr/bin/python3", "opj_compress", "opj_decompress"});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  TempFolder folder;
  const std::string command = "/usr/bin/python3 " + std::string(VTDIC_SOURCE_DIR) +
                              "/tests/decoding/j2k_subsampled.py '" + folder.Path() + "' " +
                              std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                              std::to_string(c.dx) + " " + std::to_string(c.dy) + " " +
                              c.photometric + " >'" + folder.File("log.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << FirstLine(folder.File("log.txt"));
  const std::vector<uint32_t> ycc = ReadValues(folder.File("peer.raw"));
  ExpectSamples(folder.File("coded.dcm"), ycc, 0);

  // The bitmap shows them as colours: YCbCr is not what JPEG 2000 turns into RGB itself.
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(folder.File("coded.dcm").c_str(), 0), VTDIC_OK);
  struct_VANTRO_Bitmap bitmap{};
  ASSERT_EQ(ds.GetImage(nullptr, &bitmap, VTR_BITMAP_RECORD_SIZE, 0, 0, 0, 0, nullptr, nullptr),
            VTDIC_OK);
  int64_t largest = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const uint32_t *p = &ycc[3 * size_t(y * c.width + x)];
      const double cb = p[1] - 128.0, cr = p[2] - 128.0;
      const double rgb[3] = {p[0] + 1.402 * cr, p[0] - 0.344136 * cb - 0.714136 * cr,
                             p[0] + 1.772 * cb};
      const uint8_t *bgr = bitmap.pixels + size_t(y) * bitmap.bytesPerLine + 3 * size_t(x);
      for (int k = 0; k < 3; ++k)
        largest = std::max<int64_t>(
            largest, std::llabs(bgr[2 - k] - std::lround(std::clamp(rgb[k], 0.0, 255.0))));
    }
  VtrBitmapFree(&bitmap);
  EXPECT_LE(largest, 1);
}

const SubsampledCase kSubsampledCases[] = {
    // opj_compress reads raw planes of odd subsampled sizes short, so those sizes are even
    {"4 2 2", 16, 6, 2, 1, "YBR_FULL_422"},
    {"4 2 0", 16, 8, 2, 2, "YBR_FULL"},
    {"every other row, odd width", 15, 8, 1, 2, "YBR_FULL"},
    {"every fourth column and row", 24, 16, 4, 4, "YBR_FULL"},
};

INSTANTIATE_TEST_SUITE_P(Peers, SubsampledJ2k, testing::ValuesIn(kSubsampledCases),
                         CaseName<SubsampledCase>);

// 8-bit streams libjpeg-turbo's cjpeg codes from a sample's frame decode as djpeg decodes them.
struct CjpegCase {
  const char *what;
  const char *file;
  const char *options; // cjpeg's
};

class CjpegStreams : public testing::TestWithParam<CjpegCase> {};

TEST_P(CjpegStreams, DecodeAsDjpeg) {
  const CjpegCase &c = GetParam();
  const std::string source = std::string(peers::kPydicomTestFiles) + "/" + c.file;
  const std::string missing = peers::Missing({"/usr/bin/python3", source, "cjpeg", "djpeg"});
  if (!missing.empty())
    VTDIC_PEER_UNAVAILABLE(missing);
  TempFolder folder;
  const std::string command = "/usr/bin/python3 " + std::string(VTDIC_SOURCE_DIR) +
                              "/tests/decoding/cjpeg_coded.py '" + source + "' '" + folder.Path() +
                              "' " + c.options + " >'" + folder.File("log.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << FirstLine(folder.File("log.txt"));
  ExpectSamples(folder.File("coded.dcm"), ReadValues(folder.File("peer.raw")), 2);
}

const CjpegCase kCjpegCases[] = {
    {"gray", "image_dfl.dcm", "-quality 90"},
    {"gray progressive with restarts", "image_dfl.dcm", "-quality 75 -progressive -restart 2"},
    {"colour YCbCr 4 2 0", "SC_rgb_rle.dcm", "-quality 90"},
    {"colour YCbCr 4 4 4", "SC_rgb_rle.dcm", "-quality 90 -sample 1x1"},
    {"colour RGB", "SC_rgb_rle.dcm", "-quality 90 -rgb"},
    {"colour optimised progressive", "SC_rgb_rle.dcm", "-quality 60 -optimize -progressive"},
};

INSTANTIATE_TEST_SUITE_P(Peers, CjpegStreams, testing::ValuesIn(kCjpegCases), CaseName<CjpegCase>);

} // namespace
