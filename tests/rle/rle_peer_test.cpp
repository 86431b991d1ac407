// The codec beside the peers on real files. Frames of pydicom's RLE test files decode to the
// samples pydicom and dcmdrle give; frames we code, saved in a DICOM file through the data set
// interface, decode in dcmdrle and pydicom to the samples they were made from and pass the
// conformance checker (rle_peers.py check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <vtdic.h>

#include "imaging/rle/rle_decode.h"
#include "imaging/rle/rle_encode.h"
#include "peer_tools.h"
#include "rle_test_support.h"
#include "temp_folder.h"

namespace rletest {
namespace {

using Bytes = std::vector<uint8_t>;
using vtdic::RleFrameLayout;

constexpr uint32_t kPixelData = VTDIC_TAG(0x7FE0, 0x0010);
// Tag (FFFE,E000) of an item, the wrapper of the offset table and of each coded frame in
// encapsulated pixel data.
constexpr uint32_t kItem = 0xFFFEE000u;

const std::string kHelper = std::string(VTDIC_SOURCE_DIR) + "/tests/rle/rle_peers.py";

// Runs a shell command in the folder, its output into log.txt there; the exit status.
int RunIn(const TempFolder &folder, const std::string &command) {
  // The parentheses make the redirection cover both sides of an && command, while a redirection
  // inside the command, as to planar.txt, still wins for its own output. Appending keeps what
  // earlier commands of the test wrote.
  const std::string line = "cd '" + folder.Path() + "' && (" + command + ") >>log.txt 2>&1";
  // On POSIX this is a wait status, 256 for a command that exits with 1, so callers compare it
  // with 0 and read nothing more from it.
  return std::system(line.c_str());
}

std::string Log(const TempFolder &folder) {
  std::ifstream in(folder.File("log.txt"));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file that cannot be opened reads as empty, so a missing peer output shows up as a mismatch
// with the expected samples.
Bytes ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A native Pixel Data value of the expected size, without the byte that makes it even.
Bytes WithoutPadding(Bytes value, size_t expected) {
  // A 23 x 37 frame of 8-bit gray has 851 bytes and is stored in 852, as DICOM values have even
  // length. Any other difference fails here, but the function goes on.
  EXPECT_TRUE(value.size() == expected || (expected % 2 == 1 && value.size() == expected + 1))
      << value.size() << " bytes of native pixel data, " << expected << " expected";
  // The minimum only ever cuts: a value that is too short stays short instead of being filled up
  // with zeros.
  value.resize(std::min(value.size(), expected));
  return value;
}

// The planar configuration rle_peers.py native printed.
uint16_t PlanarOf(const TempFolder &folder) {
  const Bytes text = ReadFile(folder.File("planar.txt"));
  // Only the first character counts; empty output reads as 0, interleaved samples.
  return !text.empty() && text[0] == '1' ? 1 : 0;
}

// The value passes through a signed 16-bit variable and is cast back, so 65535 arrives as -1 and
// is returned as 65535. Unless exactly one value is found, the caller's default is returned.
uint16_t Short(VDicomDS &ds, uint32_t tag, uint16_t absent) {
  int16_t value = 0;
  return ds.FindGetValue(nullptr, tag, &value, 0, 1, VTDIC_VALUE_SHORT) == 1
             ? static_cast<uint16_t>(value)
             : absent;
}

// The frames' items of a file's encapsulated pixel data, the offset table left out.
std::vector<Bytes> FrameItems(VDicomDS &ds) {
  std::vector<Bytes> frames;
  _DICOMELEMENT *pixels = ds.FindFirstElement(nullptr, kPixelData, 1);
  if (!pixels)
    return frames;
  _DICOMELEMENT *item = ds.GetChildElement(pixels, 1);
  // The first child is the offset table, so the walk starts at the second one. Each item after it
  // is taken as one whole frame.
  for (item = item ? ds.GetNextElement(item, 1, 1) : nullptr; item;
       item = ds.GetNextElement(item, 1, 1)) {
    Bytes bytes(item->length);
    // An item that cannot be read stays in the list as an empty entry, which keeps the count and
    // order of the frames.
    if (item->length != 0 && !ds.GetBinaryValue(item, bytes.data(), item->length))
      bytes.clear();
    frames.push_back(bytes);
  }
  return frames;
}

// Every frame decoded with the planar configuration given, laid end to end.
Bytes DecodeAll(const std::vector<Bytes> &frames, RleFrameLayout layout, uint16_t planar) {
  // The layout was passed by value, so the caller's copy keeps its planar configuration.
  layout.planarConfiguration = planar;
  Bytes all;
  for (const Bytes &frame : frames) {
    // The decoder takes only a buffer of exactly the native frame size, neither smaller nor
    // larger.
    Bytes native(vtdic::RleNativeFrameSize(layout));
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
    // frame that fails still adds its full size, so later frames keep their places.
    EXPECT_EQ(vtdic::DecodeRleFrame(frame, layout, native), VTDIC_OK);
    all.insert(all.end(), native.begin(), native.end());
  }
  return all;
}

class PydicomRleFile : public testing::TestWithParam<const char *> {};

// Each file is decoded by us and by both peers. pydicom's samples are compared in planar
// configuration 0, dcmdrle's in the configuration its output file states, so our decoder may run
// in both modes.
TEST_P(PydicomRleFile, FramesDecodeAsThePeersDecodeThem) {
  const std::string source = std::string(peers::kPydicomTestFiles) + "/" + GetParam();
  // The macro returns from the function it stands in, so it has to be in the test body itself. The
  // source path starts with '/' and is therefore looked up as a file, not on PATH.
  VTDIC_REQUIRE_PEERS("dcmdrle", "/usr/bin/python3", source);
  TempFolder folder;
  ASSERT_EQ(RunIn(folder, "/usr/bin/python3 " + kHelper + " pixels '" + source + "' pydicom.raw"),
            0)
      << Log(folder);
  // dcmdrle writes an uncompressed file, from which the helper extracts the samples into
  // dcmtk.raw; its standard output goes to planar.txt for PlanarOf.
  ASSERT_EQ(RunIn(folder, "dcmdrle '" + source + "' plain.dcm && /usr/bin/python3 " + kHelper +
                              " native plain.dcm dcmtk.raw >planar.txt"),
            0)
      << Log(folder);
  const uint16_t dcmtkPlanar = PlanarOf(folder);

  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(source.c_str(), 0), VTDIC_OK);
  // The order is rows, columns, samples per pixel, bits allocated, planar configuration. The last
  // is a placeholder, since DecodeAll sets it for each comparison.
  const RleFrameLayout layout{
      Short(ds, VTDIC_TAG(0x0028, 0x0010), 0), Short(ds, VTDIC_TAG(0x0028, 0x0011), 0),
      Short(ds, VTDIC_TAG(0x0028, 0x0002), 1), Short(ds, VTDIC_TAG(0x0028, 0x0100), 0), 0};
  const std::vector<Bytes> frames = FrameItems(ds);
  // With no frames, DecodeAll would return an empty buffer, which would equal an empty or missing
  // peer output.
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(DecodeAll(frames, layout, 0), ReadFile(folder.File("pydicom.raw")));
  // Padding belongs to the whole value and not to each frame, so the expected size is that of all
  // frames together.
  const Bytes dcmtk = WithoutPadding(ReadFile(folder.File("dcmtk.raw")),
                                     frames.size() * vtdic::RleNativeFrameSize(layout));
  EXPECT_EQ(DecodeAll(frames, layout, dcmtkPlanar), dcmtk);
}

INSTANTIATE_TEST_SUITE_P(TestFiles, PydicomRleFile,
                         testing::Values("MR_small_RLE.dcm", "SC_rgb_rle.dcm",
                                         "SC_rgb_rle_2frame.dcm", "SC_rgb_rle_16bit.dcm",
                                         "SC_rgb_rle_16bit_2frame.dcm", "SC_rgb_rle_32bit.dcm",
                                         "SC_rgb_rle_32bit_2frame.dcm", "rtdose_rle.dcm",
                                         "rtdose_rle_1frame.dcm"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names: "rtdose_rle.dcm" becomes "rtdose_rle_dcm".
                           std::string name = info.param;
                           for (char &c : name)
                             if (!isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

// False when either the insertion or the conversion fails, so that calls can be chained with && in
// SaveRleFile.
bool SetString(VDicomDS &ds, uint32_t tag, uint16_t vr, const std::string &text) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, vr, 0, 0);
  return element && ds.SetConvertValue(element, text.c_str(), 1);
}

// The setter takes signed words; the cast keeps the bits, so 65535 is handed over as -1.
bool SetShort(VDicomDS &ds, uint32_t tag, uint16_t value) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, VTDIC_VR_CODE('U', 'S'), 0, 0);
  const int16_t word = static_cast<int16_t>(value);
  return element && ds.SetShortValue(element, &word, 1);
}

// A Secondary Capture file of the frames, coded with RLE, written through the data set
// interface: encapsulated Pixel Data with an empty offset table and one item per frame.
uint16_t SaveRleFile(const std::string &path, const RleFrameLayout &layout,
                     const std::vector<Bytes> &items) {
  VDicomDS ds;
  static const uint8_t kMetaVersion[2] = {0x00, 0x01};
  _DICOMELEMENT *version =
      ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0002, 0x0001), VTDIC_VR_CODE('O', 'B'), 0, 0);
  const std::string sopClass = "1.2.840.10008.5.1.4.1.1.7";
  const std::string instance = "2.25.329800735698586629295641978511506172918";
  const uint16_t ui = VTDIC_VR_CODE('U', 'I');
  // The chain stops at the first step that fails and leaves built false. Bits stored equals bits
  // allocated and the high bit is one less, so 8-bit samples give 8, 8 and 7; pixel representation
  // 0 makes them unsigned.
  bool built = version && ds.SetBinaryValue(version, kMetaVersion, 2) &&
               SetString(ds, VTDIC_TAG(0x0002, 0x0002), ui, sopClass) &&
               SetString(ds, VTDIC_TAG(0x0002, 0x0003), ui, instance) &&
               ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 1) &&
               SetString(ds, VTDIC_TAG(0x0008, 0x0016), ui, sopClass) &&
               SetString(ds, VTDIC_TAG(0x0008, 0x0018), ui, instance) &&
               SetString(ds, VTDIC_TAG(0x0008, 0x0060), VTDIC_VR_CODE('C', 'S'), "OT") &&
               SetString(ds, VTDIC_TAG(0x0010, 0x0010), VTDIC_VR_CODE('P', 'N'), "Test^Rle") &&
               SetString(ds, VTDIC_TAG(0x0020, 0x000D), ui, instance + ".1") &&
               SetString(ds, VTDIC_TAG(0x0020, 0x000E), ui, instance + ".2") &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0002), layout.samplesPerPixel) &&
               SetString(ds, VTDIC_TAG(0x0028, 0x0004), VTDIC_VR_CODE('C', 'S'),
                         layout.samplesPerPixel == 3 ? "RGB" : "MONOCHROME2") &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0010), static_cast<uint16_t>(layout.rows)) &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0011), static_cast<uint16_t>(layout.columns)) &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0100), layout.bitsAllocated) &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0101), layout.bitsAllocated) &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0102), layout.bitsAllocated - 1) &&
               SetShort(ds, VTDIC_TAG(0x0028, 0x0103), 0);
  // The segments are planes whatever this says; 0 is what the peers write for RLE.
  if (layout.samplesPerPixel > 1)
    built = built && SetShort(ds, VTDIC_TAG(0x0028, 0x0006), 0);
  // Number of Frames is written only for several frames; a single-frame file goes without it.
  if (items.size() > 1)
    built = built && SetString(ds, VTDIC_TAG(0x0028, 0x0008), VTDIC_VR_CODE('I', 'S'),
                               std::to_string(items.size()));
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, kPixelData, VTDIC_VR_CODE('O', 'B'), 1, 0);
  // This item gets no value: it is the offset table, and it has to precede the frames because
  // readers take the first item for it.
  built = built && pixels &&
          ds.InsertElement(pixels, 1, kItem, VTDIC_VR_CODE('O', 'B'), 0, VTDIC_APPEND);
  for (const Bytes &frame : items) {
    // After a failure no more items are inserted and built stays false. Appending keeps the items
    // in frame order.
    _DICOMELEMENT *item =
        built ? ds.InsertElement(pixels, 1, kItem, VTDIC_VR_CODE('O', 'B'), 0, VTDIC_APPEND)
              : nullptr;
    built = item && ds.SetBinaryValue(item, frame.data(), static_cast<uint32_t>(frame.size()));
  }
  // VTDIC_ERR_MEMORY stands for any step that failed while building, whatever its cause.
  return built ? ds.SaveDS(path.c_str(), VTDIC_DS_PART10) : uint16_t{VTDIC_ERR_MEMORY};
}

struct OurFileCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  RleFrameLayout layout;
  Pattern pattern;
  // At least 1, since the test divides the size of the source by it.
  uint32_t frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OurFileCase; without it a failing case would be printed as raw bytes.
void PrintTo(const OurFileCase &c, std::ostream *out) { *out << c.name; }

class OurRleFile : public testing::TestWithParam<OurFileCase> {};

TEST_P(OurRleFile, DecodesInThePeersAndConforms) {
  VTDIC_REQUIRE_PEERS("dcmdrle", "/usr/bin/python3");
  const OurFileCase &c = GetParam();
  TempFolder folder;
  Bytes source;
  std::vector<Bytes> items;
  for (uint32_t f = 0; f < c.frames; ++f) {
    // The seed changes with the frame, so the two frames of one file differ and a swapped or
    // repeated frame would be noticed.
    const Bytes native = MakeFrame(c.layout, c.pattern, 11 + f);
    source.insert(source.end(), native.begin(), native.end());
    items.emplace_back();
    ASSERT_EQ(vtdic::EncodeRleFrame(native, c.layout, items.back()), VTDIC_OK);
  }
  ASSERT_EQ(SaveRleFile(folder.File("ours.dcm"), c.layout, items), VTDIC_OK);

  // A failed conformance check does not end the test; the sample comparisons still run and tell
  // whether the pixels are right.
  EXPECT_EQ(RunIn(folder, "/usr/bin/python3 " + kHelper + " check ours.dcm"), 0) << Log(folder);
  ASSERT_EQ(RunIn(folder, "/usr/bin/python3 " + kHelper + " pixels ours.dcm pydicom.raw"), 0)
      << Log(folder);
  EXPECT_EQ(ReadFile(folder.File("pydicom.raw")), source);
  ASSERT_EQ(RunIn(folder, "dcmdrle ours.dcm plain.dcm && /usr/bin/python3 " + kHelper +
                              " native plain.dcm dcmtk.raw >planar.txt"),
            0)
      << Log(folder);
  const Bytes dcmtk = WithoutPadding(ReadFile(folder.File("dcmtk.raw")), source.size());
  // Planes are laid out within each frame, so the source is split before ToPlanar. Two 5 x 131 RGB
  // frames of 8 bits make 3930 bytes: frame 1 is bytes 1965 to 3929 and is rearranged on its own.
  if (PlanarOf(folder) == 1) {
    Bytes planar;
    const size_t frameSize = source.size() / c.frames;
    for (uint32_t f = 0; f < c.frames; ++f) {
      const Bytes frame(source.begin() + f * frameSize, source.begin() + (f + 1) * frameSize);
      const Bytes planes = ToPlanar(frame, c.layout);
      planar.insert(planar.end(), planes.begin(), planes.end());
    }
    EXPECT_EQ(dcmtk, planar);
  } else {
    EXPECT_EQ(dcmtk, source);
  }
}

// Layouts are rows, columns, samples, bits and planar configuration, which stays 0 because
// MakeFrame interleaves. Sizes of 851, 301 and 2079 bytes are odd and reach the padding case of
// WithoutPadding.
const OurFileCase kOurFiles[] = {
    {"gray8_odd_mixed", {23, 37, 1, 8, 0}, Pattern::kMixedRuns, 1},
    {"gray8_one_row_noise", {1, 301, 1, 8, 0}, Pattern::kNoise, 1},
    {"gray16_mixed_two_frames", {61, 64, 1, 16, 0}, Pattern::kMixedRuns, 2},
    {"gray16_all_equal", {16, 16, 1, 16, 0}, Pattern::kAllEqual, 1},
    {"gray32_different", {17, 9, 1, 32, 0}, Pattern::kAllDifferent, 1},
    {"rgb8_mixed", {21, 33, 3, 8, 0}, Pattern::kMixedRuns, 1},
    {"rgb8_noise_two_frames", {5, 131, 3, 8, 0}, Pattern::kNoise, 2},
    {"rgb16_mixed", {13, 19, 3, 16, 0}, Pattern::kMixedRuns, 1},
    {"rgb32_different", {5, 7, 3, 32, 0}, Pattern::kAllDifferent, 1},
};

INSTANTIATE_TEST_SUITE_P(Layouts, OurRleFile, testing::ValuesIn(kOurFiles),
                         [](const testing::TestParamInfo<OurFileCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace rletest
