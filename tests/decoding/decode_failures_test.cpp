// What decoding a frame to stored samples gives besides success: the codec modules missing,
// compressions without a codec, damaged compressed frames, frames that do not exist; and icons,
// decoded by their own element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtdic.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/pixel_elements.h"
#include "imaging_test_util.h"
#include "peer_tools.h"
#include "temp_folder.h"

namespace {

using vtdic::imaging::DecodeFrameToNative;
using vtdic::imaging::Describe;
using vtdic::imaging::RootPixelData;
using vtdic::imaging::StateOf;

// Passed to SetTS as its first argument; the compression is its second, so a data set can be
// explicit little endian and compressed at once.
constexpr uint16_t kExplicitLittle = 2;

std::string TestFile(const char *name) {
  return std::string(peers::kPydicomTestFiles) + "/" + name;
}

// The result of decoding frame 0 of the file's Pixel Data; `native` holds the frame on success.
uint16_t DecodeFirstFrame(VDicomDS &ds, std::vector<uint8_t> &native) {
  _DICOMELEMENT *pixelData = RootPixelData(ds);
  _IMAGEINFO info;
  // An early return leaves native as the caller passed it and skips the size check below, so after
  // a failed Describe the vector may still hold an earlier frame.
  if (uint16_t result = Describe(ds, pixelData, info, false))
    return result;
  const uint16_t result = DecodeFrameToNative(ds, pixelData, info, 0, native);
  // Checked for every caller: a failed decode must leave native empty even if it held a frame
  // before, and a successful one must fill exactly frameSize bytes.
  EXPECT_EQ(native.size(), result ? 0 : info.frameSize);
  return result;
}

struct ModuleCase {
  const char *what;
  const char *file;
  // The result expected with an empty codec folder; VTDIC_OK marks a compression that needs no
  // module.
  uint16_t withoutModules;
};

class WithoutModules : public testing::TestWithParam<ModuleCase> {};

TEST_P(WithoutModules, OnlyTheFramesThatNeedAModuleFail) {
  const ModuleCase &c = GetParam();
  if (!std::filesystem::exists(TestFile(c.file)))
    VTDIC_PEER_UNAVAILABLE(TestFile(c.file));
  TempFolder empty;
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(TestFile(c.file).c_str(), 0), VTDIC_OK);
  // The folder is set in this data set's own state, so the second data set below still looks for
  // modules in the default place.
  StateOf(ds).codecs.UseFolder(empty.Path());
  std::vector<uint8_t> native;
  EXPECT_EQ(DecodeFirstFrame(ds, native), c.withoutModules);

  // Decoding the same file with the default folder shows that the first result came from the empty
  // folder and not from the file.
  VDicomDS withModules;
  ASSERT_EQ(withModules.LoadDS(TestFile(c.file).c_str(), 0), VTDIC_OK);
  EXPECT_EQ(DecodeFirstFrame(withModules, native), VTDIC_OK)
      << "the modules in the library's folder";
}

// Both JPEG processes report the same missing module, JPEG 2000 reports its own, and native and
// RLE frames decode without either.
const ModuleCase kModuleCases[] = {
    {"native", "MR_small.dcm", VTDIC_OK},
    {"RLE", "MR_small_RLE.dcm", VTDIC_OK},
    {"JPEG lossless", "SC_rgb_jpeg_gdcm.dcm", VTDIC_ERR_JPEG_MODULE},
    {"JPEG baseline", "SC_rgb_jpeg_dcmtk.dcm", VTDIC_ERR_JPEG_MODULE},
    {"JPEG 2000", "MR_small_jp2klossless.dcm", VTDIC_ERR_J2K_MODULE},
};

INSTANTIATE_TEST_SUITE_P(Files, WithoutModules, testing::ValuesIn(kModuleCases),
                         imagingtest::CaseName<ModuleCase>);

TEST(DecodeFailures, JpegLsHasNoCodec) {
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(TestFile("MR_small_jpeg_ls_lossless.dcm").c_str(), 0), VTDIC_OK);
  std::vector<uint8_t> native;
  // Loading succeeds, because only decoding needs a codec. The result differs from the
  // missing-module ones: no folder setting is involved here.
  EXPECT_EQ(DecodeFirstFrame(ds, native), VTDIC_ERR_COMPRESSION);
}

TEST(DecodeFailures, FramePastTheLast) {
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(TestFile("SC_rgb_rle_2frame.dcm").c_str(), 0), VTDIC_OK);
  _DICOMELEMENT *pixelData = RootPixelData(ds);
  _IMAGEINFO info;
  ASSERT_EQ(Describe(ds, pixelData, info, false), VTDIC_OK);
  std::vector<uint8_t> native;
  // Frames count from 0, so a file of two frames has 0 and 1, and 2 is the first that must be
  // refused. One description serves both calls.
  EXPECT_EQ(DecodeFrameToNative(ds, pixelData, info, 1, native), VTDIC_OK);
  EXPECT_EQ(DecodeFrameToNative(ds, pixelData, info, 2, native), VTDIC_ERR_FRAME);
}

// Frames of one fragment, cut short or with bytes flipped throughout: a cut frame fails, a
// flipped one fails or decodes to a whole frame; nothing is written outside (ASan).
struct DamageCase {
  const char *what;
  const char *file;
};

class DamagedFrames : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFrames, GiveAResultAndStayInBounds) {
  const DamageCase &c = GetParam();
  if (!std::filesystem::exists(TestFile(c.file)))
    VTDIC_PEER_UNAVAILABLE(TestFile(c.file));
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(TestFile(c.file).c_str(), 0), VTDIC_OK);
  _DICOMELEMENT *pixelData = RootPixelData(ds);
  _IMAGEINFO info;
  ASSERT_EQ(Describe(ds, pixelData, info, false), VTDIC_OK);
  // The damage goes into the item that holds the frame, and info.frameElement is read only after
  // LocateFrame has succeeded.
  ASSERT_EQ(vtdic::imaging::LocateFrame(ds, pixelData, info, 0), VTDIC_OK);
  _DICOMELEMENT *item = info.frameElement;
  // Copied before the first overwrite; each damaged variant starts from these bytes, so damage
  // never adds up from one round to the next.
  std::vector<uint8_t> original(item->length);
  ASSERT_TRUE(ds.GetBinaryValue(item, original.data(), 0, item->length));
  std::vector<uint8_t> native;
  // Keeping 70 bytes leaves an RLE frame its 64-byte header and six bytes of data; keeping 2
  // leaves a JPEG stream its start marker alone.
  for (const uint32_t keep : {original.size() / 2, original.size() / 8, size_t{70}, size_t{2}}) {
    // Clearing the lowest bit keeps the value's length even, as DICOM requires: 35 bytes would
    // become 34. The failure message prints the length before this rounding.
    ASSERT_TRUE(ds.SetBinaryValue(item, original.data(), static_cast<uint32_t>(keep & ~size_t{1})));
    EXPECT_NE(DecodeFirstFrame(ds, native), VTDIC_OK) << keep << " bytes kept";
  }
  for (uint32_t step : {7u, 31u, 257u}) {
    std::vector<uint8_t> flipped = original;
    // The first 64 bytes stay intact, so an RLE header survives and the damage reaches the coded
    // data. Step 7 changes bytes 64, 71, 78 and so on; step 257 leaves long undamaged runs between
    // changes.
    for (size_t i = 64; i < flipped.size(); i += step)
      flipped[i] ^= 0x5A;
    // This also brings the item back to its full length after the cuts above.
    ASSERT_TRUE(ds.SetBinaryValue(item, flipped.data(), static_cast<uint32_t>(flipped.size())));
    DecodeFirstFrame(ds, native); // checks the frame's size on success
  }
}

const DamageCase kDamageCases[] = {
    {"RLE", "MR_small_RLE.dcm"},
    {"JPEG lossless", "SC_rgb_jpeg_gdcm.dcm"},
    {"JPEG extended", "JPGExtended.dcm"},
    {"JPEG baseline", "SC_rgb_jpeg_dcmtk.dcm"},
    {"JPEG 2000", "MR_small_jp2klossless.dcm"},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedFrames, testing::ValuesIn(kDamageCases),
                         imagingtest::CaseName<DamageCase>);

// The data set declares JPEG lossless, but its icon holds plain samples. Decoding must go by the
// element it is given, not by the transfer syntax alone.
TEST(DecodeIcons, NativeIconInACompressedDataSet) {
  using namespace imagingtest;
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, 2); // JPEG lossless
  SetLayout(ds, 4, 4, 8, 8, 7);
  // Only the start and end of image markers: enough to make the main pixel data encapsulated, with
  // no picture that could be decoded by mistake.
  EncapsulatedPixels(ds, "", {std::string("\xFF\xD8\xFF\xD9", 4)});
  _DICOMELEMENT *icons = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0088, 0x0200), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(icons, 1, kItem, 0, 1, VTDIC_APPEND);
  // Two rows of three differ from the 4 by 4 layout of the data set, so using the wrong
  // description would give 16 bytes instead of 6.
  SetLayout(ds, 2, 3, 8, 8, 7, 1, "MONOCHROME2", item);
  // The Rows element of the item, not of the data set, is handed to NativePixels as its reference
  // element; calls for the main pixel data omit it.
  _DICOMELEMENT *rows = ds.FindFirstElement(item, VTDIC_TAG(0x0028, 0x0010), 1);
  const std::string stored = "abcdef";
  _DICOMELEMENT *icon = NativePixels(ds, stored, rows);
  ASSERT_NE(icon, nullptr);
  _IMAGEINFO info;
  ASSERT_EQ(Describe(ds, icon, info, false), VTDIC_OK);
  std::vector<uint8_t> native;
  ASSERT_EQ(DecodeFrameToNative(ds, icon, info, 0, native), VTDIC_OK);
  EXPECT_EQ(std::string(native.begin(), native.end()), stored);
}

} // namespace
