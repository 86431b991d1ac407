// Whole data sets changed to each transfer syntax and back: every stored value survives the
// lossless targets for each layout they hold, the layouts they cannot hold are refused with the
// data set as it was, streams a syntax also names are relabelled without coding, lossy coding
// is labelled, and a change that fails part-way leaves pixel data, attributes and handles as
// they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/pixel_elements.h"
#include "imaging/transcode/jpeg_prediction.h"
#include "imaging_test_util.h"
#include "temp_folder.h"

namespace {

using namespace imagingtest;
using Bytes = std::vector<uint8_t>;

// Build leaves a data set in kExplicit; a test then calls ChangeTransferSyntax with one of these
// UIDs, and Text, Planar, StoredFrames and Items read back what the change left. kImplicit,
// kExplicit and kBigEndian hold native pixels, the others encapsulated frames. kLosslessAny and
// kLosslessFirst differ in the predictor a stream may use, kJ2kLossless and kJ2k in whether it may
// be lossy, and the relabelling tests rest on those overlaps.
constexpr const char *kImplicit = "1.2.840.10008.1.2";
constexpr const char *kExplicit = "1.2.840.10008.1.2.1";
constexpr const char *kBigEndian = "1.2.840.10008.1.2.2";
constexpr const char *kRle = "1.2.840.10008.1.2.5";
constexpr const char *kBaseline = "1.2.840.10008.1.2.4.50";
constexpr const char *kExtended = "1.2.840.10008.1.2.4.51";
constexpr const char *kLosslessAny = "1.2.840.10008.1.2.4.57";
constexpr const char *kLosslessFirst = "1.2.840.10008.1.2.4.70";
constexpr const char *kJ2kLossless = "1.2.840.10008.1.2.4.90";
constexpr const char *kJ2k = "1.2.840.10008.1.2.4.91";
constexpr uint32_t kTransferSyntax = VTDIC_TAG(0x0002, 0x0010);
constexpr uint32_t kLossy = VTDIC_TAG(0x0028, 0x2110);
constexpr uint32_t kLossyRatio = VTDIC_TAG(0x0028, 0x2112);
constexpr uint32_t kLossyMethod = VTDIC_TAG(0x0028, 0x2114);

// One pixel layout, filled by position in the tables below, so a field added in the middle shifts
// the values of every row. The high bit is stored - 1 in each row here, and planar counts only
// when there is more than one sample a pixel.
struct Layout {
  const char *what;
  int rows, columns, allocated, stored, high, samples;
  const char *photometric;
  int pixelRepresentation;
  int planar;
  int frames;
};

// Frames whose samples use every stored bit, with runs and noise; signed samples carry their
// sign to the top of the word.
Bytes Samples(const Layout &l) {
  // Whole bytes only: an allocation of 1 bit would give 0 here, so the one-bit test brings its own
  // stream instead of calling this.
  const uint32_t bytes = static_cast<uint32_t>(l.allocated) / 8;
  const uint64_t count = uint64_t(l.rows) * l.columns * l.samples * l.frames;
  const uint64_t range = uint64_t{1} << l.stored;
  Bytes native(count * bytes);
  uint32_t state = 11;
  for (uint64_t i = 0; i < count; ++i) {
    // The generator steps on every sample, also on those that take the run value, and starts from
    // a fixed state, so a layout gives the same bytes each time and two calls can be compared.
    state = state * 1103515245u + 12345u;
    // Of each 15 samples the first 5 share one value and the other 10 are noise. Samples 0 to 4
    // are 0, samples 15 to 19 are 1, and so on, which gives the coders both repeats and literals
    // to handle.
    const uint64_t value = (i / 5) % 3 == 0 ? (i / 15) % range : (state >> 7) % range;
    uint64_t word = value << (l.high - l.stored + 1);
    // Sign extension above the high bit: the 12-bit value 0x800 has its top stored bit set, so the
    // 16-bit word becomes 0xF800. An unsigned layout leaves those bits zero.
    if (l.pixelRepresentation == 1 && (value & (range >> 1)))
      word |= ~uint64_t{0} << (l.high + 1);
    for (uint32_t b = 0; b < bytes; ++b)
      native[i * bytes + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return native;
}

// The frames with the samples of each pixel together, from either planar configuration.
Bytes Interleaved(const Bytes &frames, const Layout &l, int planar) {
  // One sample a pixel has no planes to reorder, and planar 0 is already the order wanted. A
  // caller may therefore pass any planar value for gray frames.
  if (l.samples == 1 || planar == 0)
    return frames;
  const size_t bytes = size_t(l.allocated) / 8, pixels = size_t(l.rows) * l.columns;
  const size_t frameSize = pixels * l.samples * bytes;
  Bytes out(frames.size());
  // In a planar frame sample s of pixel p lies at s * pixels + p, in the result at p * samples +
  // s. For 3 x 5 RGB the green of pixel 2 moves from place 17 to place 7. Planes repeat within
  // each frame, so the work goes frame by frame.
  for (size_t f = 0; f + frameSize <= frames.size(); f += frameSize)
    for (size_t p = 0; p < pixels; ++p)
      for (size_t s = 0; s < size_t(l.samples); ++s)
        std::memcpy(&out[f + (p * l.samples + s) * bytes], &frames[f + (s * pixels + p) * bytes],
                    bytes);
  return out;
}

// Makes the starting point of the tests: explicit VR little endian with native pixels, which is
// why refused changes are expected to leave kExplicit behind. The pixels must already be in the
// layout's own planar order, since they are stored as given.
void Build(VDicomDS &ds, const Layout &l, const Bytes &pixels) {
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 0);
  Set(ds, VTDIC_TAG(0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.7");
  Set(ds, VTDIC_TAG(0x0008, 0x0018), "1.2.3.4.5");
  Set(ds, VTDIC_TAG(0x0010, 0x0010), "Transcode^Test");
  SetLayout(ds, l.rows, l.columns, l.allocated, l.stored, l.high, l.samples, l.photometric);
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(l.pixelRepresentation));
  // Planar configuration is written only for colour, and the number of frames only when there are
  // several. Gray data sets therefore have no planar element, and Planar gives -1 for them.
  if (l.samples > 1)
    Set(ds, VTDIC_TAG(0x0028, 0x0006), std::to_string(l.planar));
  if (l.frames > 1)
    Set(ds, VTDIC_TAG(0x0028, 0x0008), std::to_string(l.frames));
  NativePixels(ds, std::string(pixels.begin(), pixels.end()));
}

// Value of a root element without its padding. DICOM values have even length, so a UID or code
// string may end in a space or a zero byte that would spoil a comparison. "<absent>" keeps a
// missing element apart from one that is present but empty, and several values stay joined by
// backslashes.
std::string Text(VDicomDS &ds, uint32_t tag) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1);
  if (!element)
    return "<absent>";
  std::string text = ValueOf(ds, element);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

// Gives -1 when the element is missing or has no readable value, so neither case can pass for
// planar configuration 0.
int Planar(VDicomDS &ds) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x0006), 1);
  const int16_t *value = element ? ds.GetShortValue(element, 0, 1) : nullptr;
  return value ? *value : -1;
}

// Every frame of the root pixel data as native frames decode it, end to end.
Bytes StoredFrames(VDicomDS &ds) {
  // The element and its description are looked up afresh at each call, as a change of syntax may
  // have replaced the pixel data and altered its attributes.
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  _IMAGEINFO info;
  if (!pixelData || vtdic::imaging::Describe(ds, pixelData, info, false) != VTDIC_OK)
    return {};
  Bytes all, frame;
  for (uint32_t f = 0; f < static_cast<uint32_t>(info.frameCount); ++f) {
    // One frame that fails empties the whole result, so a comparison with the expected pixels
    // fails instead of matching on the frames that did decode.
    if (vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, f, frame) != VTDIC_OK)
      return {};
    all.insert(all.end(), frame.begin(), frame.end());
  }
  return all;
}

// Each row is crossed with each target. The first has 5 x 7 x 3 = 105 bytes, an odd number, so its
// stored value needs a pad byte. The 32-bit row is the one some targets refuse, and the planar RGB
// row shows which targets reorder samples.
const Layout kLayouts[] = {
    {"gray 8, 3 frames", 5, 7, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 3},
    {"gray 12 of 16", 6, 6, 16, 12, 11, 1, "MONOCHROME1", 0, 0, 1},
    {"signed 12 of 16, 2 frames", 4, 5, 16, 12, 11, 1, "MONOCHROME2", 1, 0, 2},
    {"signed 16", 3, 4, 16, 16, 15, 1, "MONOCHROME2", 1, 0, 1},
    {"gray 32", 3, 3, 32, 32, 31, 1, "MONOCHROME2", 0, 0, 2},
    {"RGB 8 planar, 2 frames", 3, 5, 8, 8, 7, 3, "RGB", 0, 1, 2},
    {"RGB 16", 2, 3, 16, 16, 15, 3, "RGB", 0, 0, 1},
    {"YBR_FULL 8", 4, 2, 8, 8, 7, 3, "YBR_FULL", 0, 0, 1},
};

// A lossless target and what to expect of it. holds32 tells whether samples of 32 allocated bits
// fit; where it is false, the 32-bit layout must be refused and not converted.
struct Target {
  const char *uid;
  const char *photometricRgb; // what RGB is labelled after the change
  bool holds32;
};

// Only JPEG 2000 relabels RGB, because its default options turn on the reversible colour
// transform; the other targets code the samples as they are.
const Target kLosslessTargets[] = {
    {kRle, "RGB", true},          {kLosslessFirst, "RGB", false},
    {kLosslessAny, "RGB", false}, {kJ2kLossless, "YBR_RCT", false},
    {kImplicit, "RGB", true},     {kBigEndian, "RGB", true},
};

class LosslessChanges : public testing::TestWithParam<std::tuple<Layout, Target>> {};

TEST_P(LosslessChanges, KeepEveryStoredValue) {
  const auto &[layout, target] = GetParam();
  const Bytes pixels = Samples(layout);
  VDicomDS ds;
  Build(ds, layout, pixels);
  const uint16_t result = ds.ChangeTransferSyntax(target.uid, 0, 0);
  // Refusal branch: the native value must still hold the very same samples under the old syntax,
  // and nothing after it applies.
  if (layout.allocated == 32 && !target.holds32) {
    EXPECT_EQ(result, VTDIC_ERR_ARGUMENT);
    EXPECT_EQ(Text(ds, kTransferSyntax), kExplicit);
    EXPECT_TRUE(StoredFrames(ds) == pixels) << "the refused data set is as it was";
    return;
  }
  ASSERT_EQ(result, VTDIC_OK);
  EXPECT_EQ(Text(ds, kTransferSyntax), target.uid);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0010, 0x0010)), "Transcode^Test");
  EXPECT_EQ(Text(ds, kLossy), "<absent>");
  const std::string photometric = Text(ds, VTDIC_TAG(0x0028, 0x0004));
  EXPECT_EQ(photometric, std::strcmp(layout.photometric, "RGB") == 0 ? target.photometricRgb
                                                                     : layout.photometric);
  // The 19 characters compared are the common start of the JPEG and JPEG 2000 UIDs. Those targets
  // put the samples of a pixel together, so planar becomes 0. RLE ends in 5 at that place and,
  // like the native syntaxes, keeps the planar configuration it was given.
  const bool interleaves = std::strncmp(target.uid, "1.2.840.10008.1.2.4", 19) == 0;
  if (layout.samples > 1) {
    EXPECT_EQ(Planar(ds), interleaves ? 0 : layout.planar);
  }
  // Back to native: the same values, pixel by pixel, whatever the planar configuration.
  ASSERT_EQ(ds.ChangeTransferSyntax(kExplicit, 0, 0), VTDIC_OK);
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  ASSERT_NE(pixelData, nullptr);
  const std::string value = ValueOf(ds, pixelData);
  // The value may be longer than the samples by its padding: 105 bytes of samples are stored in
  // 106. Only the leading part is compared below, and this check keeps that range inside the
  // value.
  ASSERT_GE(value.size(), pixels.size());
  const int planar = layout.samples > 1 ? Planar(ds) : 0;
  // Planar RGB sent through JPEG comes back interleaved, while through RLE it comes back planar.
  // Bringing both sides to interleaved order compares the samples themselves and not their
  // arrangement.
  EXPECT_TRUE(Interleaved(Bytes(value.begin(), value.begin() + pixels.size()), layout, planar) ==
              Interleaved(pixels, layout, layout.planar))
      << "the stored values changed";
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)),
            photometric == "YBR_RCT" ? "RGB" : layout.photometric);
}

// Test names may hold only letters, digits and underscores, so each other character becomes an
// underscore: "gray 8, 3 frames" turns into "gray_8__3_frames". The layout text and UID together
// must stay unique after that, or the suite cannot be registered.
std::string ChangeName(const testing::TestParamInfo<std::tuple<Layout, Target>> &info) {
  std::string name =
      std::string(std::get<0>(info.param).what) + " to " + std::get<1>(info.param).uid;
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(LayoutsByTargets, LosslessChanges,
                         testing::Combine(testing::ValuesIn(kLayouts),
                                          testing::ValuesIn(kLosslessTargets)),
                         ChangeName);

// A change that must be refused, with the exact code expected. The inner layout's own text is left
// empty in the table, as the outer one names the test.
struct RefusalCase {
  const char *what;
  Layout layout;
  const char *uid;
  uint16_t result;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, LeaveTheDataSetAsItWas) {
  const RefusalCase &c = GetParam();
  const Bytes pixels = Samples(c.layout);
  VDicomDS ds;
  Build(ds, c.layout, pixels);
  // Taken before the change, so that the checks below can prove this very element is still in the
  // tree and not an equal copy put in its place.
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  EXPECT_EQ(ds.ChangeTransferSyntax(c.uid, 10, 0), c.result);
  EXPECT_EQ(ds.ExistsElement(pixelData), 1u) << "handles stay valid";
  EXPECT_EQ(vtdic::imaging::RootPixelData(ds), pixelData);
  EXPECT_EQ(Text(ds, kTransferSyntax), kExplicit);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), c.layout.photometric);
  EXPECT_TRUE(StoredFrames(ds) == pixels);
}

// Baseline is tried with more than 8 bits, extended with 8, with 16 and with signed 12, leaving
// unsigned 12 as the layout that LossyChanges codes with it. Palette samples are indexes into a
// colour table, where a value slightly off can mean quite another colour, so lossy targets refuse
// them with a code of their own. The last two rows name targets the change does not offer at all.
const RefusalCase kRefusals[] = {
    {"baseline of 12 bits", {"", 2, 2, 16, 12, 11, 1, "MONOCHROME2", 0, 0, 1}, kBaseline, 9},
    {"extended of 8 bits", {"", 2, 2, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 1}, kExtended, 9},
    {"extended of 16 bits", {"", 2, 2, 16, 16, 15, 1, "MONOCHROME2", 0, 0, 1}, kExtended, 9},
    {"extended of signed 12", {"", 2, 2, 16, 12, 11, 1, "MONOCHROME2", 1, 0, 1}, kExtended, 9},
    {"J2K of 32 bits", {"", 2, 2, 32, 32, 31, 1, "MONOCHROME2", 0, 0, 1}, kJ2k, 9},
    {"lossy palette", {"", 2, 2, 8, 8, 7, 1, "PALETTE COLOR", 0, 0, 1}, kBaseline, 208},
    {"lossy J2K palette", {"", 2, 2, 16, 16, 15, 1, "PALETTE COLOR", 0, 0, 1}, kJ2k, 208},
    {"unknown target", {"", 2, 2, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 1}, "1.2.840.10008.1.2.4.80", 9},
    {"deflated target",
     {"", 2, 2, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 1},
     "1.2.840.10008.1.2.1.99",
     9},
};

INSTANTIATE_TEST_SUITE_P(Targets, Refusals, testing::ValuesIn(kRefusals), CaseName<RefusalCase>);

// Shared by the tests where the layout itself is not the point. Each of its two frames takes 16 x
// 16 x 2 = 512 bytes.
const Layout kGray16{"gray 16", 16, 16, 16, 16, 15, 1, "MONOCHROME2", 0, 0, 2};

TEST(ChangeTransferSyntax, AMissingCodecLeavesPixelDataAttributesAndHandles) {
  const Layout l{"gray 8", 4, 4, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 2};
  const Bytes pixels = Samples(l);
  TempFolder empty;
  struct {
    const char *uid;
    uint16_t result;
  } const cases[] = {{kLosslessFirst, VTDIC_ERR_WRITE}, {kJ2kLossless, VTDIC_ERR_J2K_MODULE}};
  for (const auto &c : cases) {
    VDicomDS ds;
    Build(ds, l, pixels);
    // Points the codec lookup of this data set at a folder with no modules. The state belongs to
    // the data set, and each case builds a new one, so the setting does not reach the next case or
    // another test.
    vtdic::imaging::StateOf(ds).codecs.UseFolder(empty.Path());
    _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
    EXPECT_EQ(ds.ChangeTransferSyntax(c.uid, 0, 0), c.result);
    EXPECT_EQ(ds.ExistsElement(pixelData), 1u);
    EXPECT_EQ(Text(ds, kTransferSyntax), kExplicit);
    EXPECT_TRUE(ValueOf(ds, pixelData) == std::string(pixels.begin(), pixels.end()));
    // Same data set as the failed change: it must still be fit for a further change, not merely
    // look untouched.
    EXPECT_EQ(ds.ChangeTransferSyntax(kRle, 0, 0), VTDIC_OK) << "RLE needs no module";
  }
}

TEST(ChangeTransferSyntax, AFailureInALaterFrameLeavesTheEncapsulatedDataAsItWas) {
  // Two RLE frames, the second one damaged: decompression stops there.
  const Layout l{"gray 8", 4, 4, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 2};
  VDicomDS ds;
  Build(ds, l, Samples(l));
  ASSERT_EQ(ds.ChangeTransferSyntax(kRle, 0, 0), VTDIC_OK);
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  // The first child of encapsulated pixel data is the offset table and the frames follow, so with
  // two frames of one item each the last child is frame 2.
  _DICOMELEMENT *second = ds.GetLastElement(ds.GetChildElement(pixelData, 1), 1, 1);
  // A well-formed RLE header, then bad data: 8 bytes for one segment at offset 64 and 56 zeros
  // fill the 64-byte header. The control byte 0x7F announces 127 + 1 = 128 literal bytes, but just
  // one follows. Frame 1 still decodes, so the failure comes after work has been done.
  const std::string damaged = LittleEndian32({1, 64}) + std::string(56, '\0') + "\x7F\x01";
  ASSERT_TRUE(ds.SetBinaryValue(second, damaged.data(), uint32_t(damaged.size())));
  // Taken after the damage is in place, since it is the damaged data that has to survive the
  // failed change.
  const std::vector<uint32_t> before = ChildTags(ds, pixelData);
  EXPECT_EQ(ds.ChangeTransferSyntax(kExplicit, 0, 0), VTDIC_ERR_FRAME);
  EXPECT_EQ(ds.ExistsElement(second), 1u);
  EXPECT_EQ(ChildTags(ds, pixelData), before);
  EXPECT_EQ(ValueOf(ds, second), damaged);
  EXPECT_EQ(Text(ds, kTransferSyntax), kRle);
}

// Frames of one bit a pixel that share bytes (3 x 3 pixels, 9 bits each) travel as the one bit
// stream they are, to each uncompressed syntax.
TEST(ChangeTransferSyntax, OneBitFramesStayOneStream) {
  const Layout layout{"1 bit, 3 frames of 9 bits", 3, 3, 1, 1, 0, 1, "MONOCHROME2", 0, 0, 3};
  // Frame 2 starts at bit 9, inside the second byte, so frames cannot be moved as whole bytes.
  // Padding each frame to full bytes would give 6 bytes in place of these 4.
  const Bytes stream = {0xB5, 0x3C, 0xA6, 0x05}; // 27 bits, then zeros
  for (const char *uid : {kImplicit, kBigEndian, kExplicit}) {
    SCOPED_TRACE(uid);
    VDicomDS ds;
    Build(ds, layout, stream);
    const Bytes before = StoredFrames(ds);
    // A decoded frame is padded to whole bytes: 9 bits take 2, three frames 6. The check also
    // rules out an empty result, which would make the comparison after the change pass with
    // nothing decoded.
    ASSERT_EQ(before.size(), 3u * 2);
    ASSERT_EQ(ds.ChangeTransferSyntax(uid, 0, 0), VTDIC_OK);
    EXPECT_EQ(StoredFrames(ds), before);
    const std::string value = ValueOf(ds, vtdic::imaging::RootPixelData(ds));
    EXPECT_EQ(Bytes(value.begin(), value.end()), stream);
  }
}

TEST(ChangeTransferSyntax, TheSameSyntaxChangesNothing) {
  VDicomDS ds;
  Build(ds, kGray16, Samples(kGray16));
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  // Spaces around the UID are ignored when it is compared with the current syntax. A null UID is
  // an argument error, even though no change would have been needed.
  EXPECT_EQ(ds.ChangeTransferSyntax(" 1.2.840.10008.1.2.1 ", 0, 0), VTDIC_OK);
  EXPECT_EQ(ds.ExistsElement(pixelData), 1u) << "not even reloaded";
  EXPECT_EQ(ds.ChangeTransferSyntax(nullptr, 0, 0), VTDIC_ERR_ARGUMENT);
}

TEST(ChangeTransferSyntax, AnUnknownCurrentSyntaxOrARawDataSetIsRefused) {
  VDicomDS ds;
  Build(ds, kGray16, Samples(kGray16));
  // With a current syntax it does not know, the change cannot tell how the pixels are stored, so
  // even a native target is refused.
  Set(ds, kTransferSyntax, "1.2.3.4");
  EXPECT_EQ(ds.ChangeTransferSyntax(kRle, 0, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.ChangeTransferSyntax(kExplicit, 0, 0), VTDIC_ERR_ARGUMENT);
  Set(ds, kTransferSyntax, "1.2.840.10008.1.2.4.201"); // a later encapsulated syntax
  EXPECT_EQ(ds.ChangeTransferSyntax(kExplicit, 0, 0), VTDIC_ERR_ARGUMENT);

  VDicomDS raw;
  const std::string path = std::string(VTDIC_TEST_OUT_DIR) + "/transcode_raw.dcm";
  Build(raw, kGray16, Samples(kGray16));
  // Saved without meta information and loaded as raw, the data set has no file header to carry a
  // transfer syntax UID. Encapsulated targets are refused for it, while a native one only needs
  // the flags to change, and the raw flag must outlast that.
  ASSERT_EQ(raw.SaveDS(path.c_str(), VTDIC_DS_RAW | VTDIC_DS_NO_META | VTDIC_DS_LITTLE_ENDIAN |
                                         VTDIC_DS_IMPLICIT_VR),
            VTDIC_OK);
  ASSERT_EQ(raw.LoadDS(path.c_str(), VTDIC_DS_RAW), VTDIC_OK);
  EXPECT_EQ(raw.ChangeTransferSyntax(kRle, 0, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(raw.ChangeTransferSyntax(kExplicit, 0, 0), VTDIC_OK) << "native targets stay open";
  uint16_t flags = 0;
  raw.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags & (VTDIC_DS_RAW | VTDIC_DS_EXPLICIT_VR), VTDIC_DS_RAW | VTDIC_DS_EXPLICIT_VR);
}

TEST(ChangeTransferSyntax, WithoutPixelDataOnlyTheSyntaxChanges) {
  VDicomDS ds;
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 0);
  Set(ds, VTDIC_TAG(0x0010, 0x0010), "No^Pixels");
  // A lossy target and setting are given, yet no lossy label may appear, because no pixels were
  // coded.
  ASSERT_EQ(ds.ChangeTransferSyntax(kJ2k, 10, 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, kTransferSyntax), kJ2k);
  EXPECT_EQ(Text(ds, kLossy), "<absent>");
  ASSERT_EQ(ds.ChangeTransferSyntax(kImplicit, 0, 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0010, 0x0010)), "No^Pixels");
  uint16_t flags = 0;
  ds.GetInfoDS(nullptr, &flags);
  EXPECT_TRUE(flags & VTDIC_DS_IMPLICIT_VR);
}

// The items of the root pixel data, each as bytes.
std::vector<std::string> Items(VDicomDS &ds) {
  std::vector<std::string> items;
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  for (_DICOMELEMENT *item = ds.GetChildElement(pixelData, 1); item;
       item = ds.GetNextElement(item, 1, 1))
    items.push_back(ValueOf(ds, item));
  return items;
}

TEST(Relabelling, StreamsTheTargetNamesTooAreKeptAsTheyAre) {
  // First-order streams are valid under the any-predictor UID, and lossless JPEG 2000 streams
  // under the general one. The way back from any predictor works only when the stream itself uses
  // first-order prediction, as read by IsFirstOrderLossless.
  struct {
    const char *from, *to;
  } const cases[] = {{kLosslessFirst, kLosslessAny},
                     {kLosslessAny, kLosslessFirst}, // our own streams: first-order prediction
                     {kJ2kLossless, kJ2k}};
  for (const auto &c : cases) {
    VDicomDS ds;
    Build(ds, kGray16, Samples(kGray16));
    ASSERT_EQ(ds.ChangeTransferSyntax(c.from, 0, 0), VTDIC_OK);
    const std::vector<std::string> before = Items(ds);
    // The 10 would ask for lossy coding if the frames were coded again. Unchanged items and the
    // missing label show that it was not used.
    ASSERT_EQ(ds.ChangeTransferSyntax(c.to, 10, 0), VTDIC_OK);
    EXPECT_EQ(Text(ds, kTransferSyntax), c.to);
    EXPECT_EQ(Items(ds), before) << c.from << " to " << c.to;
    EXPECT_EQ(Text(ds, kLossy), "<absent>") << "a relabelled stream stays lossless";
  }
}

TEST(Relabelling, LossyJ2kToLosslessIsCodedAgainAndStaysLabelledLossy) {
  VDicomDS ds;
  Build(ds, kGray16, Samples(kGray16));
  ASSERT_EQ(ds.ChangeTransferSyntax(kJ2k, 20, 0), VTDIC_OK);
  const std::vector<std::string> lossy = Items(ds);
  const Bytes decoded = StoredFrames(ds);
  // The lossless UID may not name a lossy stream, so relabelling is ruled out here and the decoded
  // samples are coded anew. What the first coding lost stays lost, hence the label remains.
  ASSERT_EQ(ds.ChangeTransferSyntax(kJ2kLossless, 0, 0), VTDIC_OK);
  EXPECT_NE(Items(ds), lossy);
  EXPECT_TRUE(StoredFrames(ds) == decoded) << "the lossy samples are kept exactly from here on";
  EXPECT_EQ(Text(ds, kLossy), "01");
  EXPECT_EQ(Text(ds, kLossyMethod), "ISO_15444_1");
}

TEST(LossyChanges, LabelEachCodingAfterTheEarlierOnes) {
  const Layout l{"gray 12", 32, 32, 16, 12, 11, 1, "MONOCHROME2", 0, 0, 2};
  VDicomDS ds;
  Build(ds, l, Samples(l));
  ASSERT_EQ(ds.ChangeTransferSyntax(kJ2k, 5, 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, kLossy), "01");
  EXPECT_EQ(Text(ds, kLossyMethod), "ISO_15444_1");
  const std::string ratio = Text(ds, kLossyRatio);
  EXPECT_GT(std::stod(ratio), 3.0) << ratio;
  // The second lossy coding starts from the first one's output, so both losses are in the samples.
  // Method and ratio each gain a value after the existing one, in the same order, so that value n
  // of one belongs to value n of the other.
  ASSERT_EQ(ds.ChangeTransferSyntax(kExtended, 10, 1), VTDIC_OK);
  EXPECT_EQ(Text(ds, kLossyMethod), "ISO_15444_1\\ISO_10918_1");
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // first ratio is unchanged and followed by a second value.
  EXPECT_EQ(Text(ds, kLossyRatio).rfind(ratio + "\\", 0), 0u) << Text(ds, kLossyRatio);
}

TEST(ChangeTransferSyntax, ProgressCountsTheFramesAndTheOffsetTableFindsThem) {
  const Layout l{"gray 8", 8, 8, 8, 8, 7, 1, "MONOCHROME2", 0, 0, 4};
  VDicomDS ds;
  Build(ds, l, Samples(l));
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  // The lambda captures nothing and reaches the list through the user pointer, which must
  // therefore be the address of this same vector type. One call is expected after each frame, with
  // the count done so far.
  auto progress = [](uint32_t done, uint32_t count, void *user) {
    static_cast<std::vector<std::pair<uint32_t, uint32_t>> *>(user)->emplace_back(done, count);
  };
  ASSERT_EQ(ds.ChangeTransferSyntax(kRle, 0, 0, progress, &calls), VTDIC_OK);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  const std::vector<std::string> items = Items(ds);
  // The offset table and one item for each of the four frames.
  ASSERT_EQ(items.size(), 5u);
  uint32_t offset = 0;
  for (size_t frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(items[0].substr(frame * 4, 4), LittleEndian32({offset})) << "frame " << frame;
    // Offsets count from the first frame's item tag, and each item adds 8 bytes of tag and length
    // before its value. If frame 0 took 100 bytes, frame 1 would start at 108.
    offset += 8 + static_cast<uint32_t>(items[frame + 1].size());
  }
}

TEST(ChangeTransferSyntax, TheKeepFlagAndTheElementsAroundThePixelDataStay) {
  VDicomDS ds;
  Build(ds, kGray16, Samples(kGray16));
  ds.SetKeepPixelDataIntactFlag(1);
  // These offsets describe the native frames, 512 bytes each, and would point to wrong places once
  // the frames are coded, so the table must be gone after the change. The element inserted next
  // sorts after the pixel data and must stay.
  const uint64_t oldOffsets[2] = {0, 512}; // an extended offset table of the old frames
  _DICOMELEMENT *table = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x7FE0, 0x0001), 0, 0, 0);
  ASSERT_TRUE(table && ds.SetBinaryValue(table, oldOffsets, sizeof oldOffsets));
  ASSERT_NE(ds.InsertElement(nullptr, 0, VTDIC_TAG(0xFFFA, 0xFFFA), 0, 0, 0), nullptr);
  ASSERT_EQ(ds.ChangeTransferSyntax(kJ2kLossless, 0, 0), VTDIC_OK);
  EXPECT_EQ(ds.GetKeepPixelDataIntactFlag(), unsigned(VTDIC_DS_KEEP_PIXEL_DATA));
  EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x7FE0, 0x0001), 1), nullptr);
  EXPECT_NE(ds.FindFirstElement(nullptr, VTDIC_TAG(0xFFFA, 0xFFFA), 1), nullptr);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0008, 0x0018)), "1.2.3.4.5");
}

TEST(ChangeTransferSyntax, JpegTwoThousandCodingTakesTheDataSetsOptions) {
  const Layout l{"RGB", 8, 8, 8, 8, 7, 3, "RGB", 0, 0, 1};
  const Bytes pixels = Samples(l);
  for (uint32_t transform : {1u, 0u}) {
    VDicomDS ds;
    Build(ds, l, pixels);
    _tagFILEJ2KOPTIONS options;
    ASSERT_EQ(ds.GetDefaultJ2KOptions(&options, sizeof options), VTDIC_OK);
    // Starts from the defaults so that the colour transform is the one setting that differs. With
    // 1 the data set is labelled YBR_RCT, with 0 it stays RGB, and both must decode to the same
    // RGB samples.
    options.colorTransform = transform;
    ASSERT_EQ(ds.SetJ2KOptions(&options), VTDIC_OK);
    ASSERT_EQ(ds.ChangeTransferSyntax(kJ2kLossless, 0, 0), VTDIC_OK);
    EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), transform ? "YBR_RCT" : "RGB");
    EXPECT_TRUE(StoredFrames(ds) == pixels);
  }
}

struct PredictionCase {
  const char *what;
  std::string stream;
  bool firstOrder;
};

// A JPEG segment, whose length field counts its own two bytes but not the marker: a body of 9
// bytes is written with length 11, high byte first.
std::string Segment(uint8_t marker, const std::string &body) {
  const size_t length = body.size() + 2;
  return std::string("\xFF") + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

// Builds just enough of a JPEG stream for its headers to be read; the coded data is not a real
// image. The literals holding zero bytes are given their lengths, as a string made from a plain
// literal would end at the first zero.
std::string Stream(uint8_t frameMarker, uint8_t predictor, uint8_t transform) {
  const std::string frame =
      Segment(frameMarker, std::string("\x10\x00\x02\x00\x02\x01\x01\x11\x00", 9));
  const std::string scan =
      Segment(0xDA, std::string("\x01\x01\x00", 3) + char(predictor) + '\0' + char(transform));
  // The scan data holds a stuffed FF 00 and a restart marker FF D0. Neither ends the scan, so a
  // reader has to pass over both to find the end marker.
  return std::string("\xFF\xD8", 2) + frame + Segment(0xC4, std::string(20, '\x01')) + scan +
         std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + "\xFF\xD9";
}

class Prediction : public testing::TestWithParam<PredictionCase> {};

TEST_P(Prediction, ReadFromTheScanHeaders) {
  const PredictionCase &c = GetParam();
  const Bytes bytes(c.stream.begin(), c.stream.end());
  EXPECT_EQ(vtdic::imaging::IsFirstOrderLossless(bytes), c.firstOrder);
}

// True needs the lossless frame marker, predictor 1, no point transform and a complete stream. The
// start marker, frame and table segments take 2 + 13 + 24 = 39 bytes, so cutting at 40 leaves only
// the first byte of the scan marker. The last row drops the two bytes of the end marker.
const PredictionCase kPredictions[] = {
    {"lossless first order", Stream(0xC3, 1, 0), true},
    {"lossless predictor 7", Stream(0xC3, 7, 0), false},
    {"lossless point transform", Stream(0xC3, 1, 2), false},
    {"extended DCT", Stream(0xC1, 1, 0), false},
    {"cut in the scan header", Stream(0xC3, 1, 0).substr(0, 40), false},
    {"no image start", Stream(0xC3, 1, 0).substr(2), false},
    {"no end", Stream(0xC3, 1, 0).substr(0, Stream(0xC3, 1, 0).size() - 2), false},
};

INSTANTIATE_TEST_SUITE_P(Streams, Prediction, testing::ValuesIn(kPredictions),
                         CaseName<PredictionCase>);

} // namespace
