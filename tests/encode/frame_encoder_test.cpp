// Frames of stored samples coded for each compressed target and decoded again through the frame
// decoder: lossless codings give back every byte for each layout they hold, lossy codings stay
// within a distance of the original that shrinks with the quality, the description changes as
// the coding says, and layouts a coding cannot hold are refused before anything is coded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

#include "imaging/decode/native_frame.h"
#include "imaging/encode/frame_encoder.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/pixel_elements.h"
#include "imaging_test_util.h"
#include "temp_folder.h"

namespace {

using namespace imagingtest;
using vtdic::imaging::CodedFrameAttributes;
using vtdic::imaging::FrameCoding;
using vtdic::imaging::FrameCodingRequest;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kExplicitLittle = 2;

// Cases fill this by position, so the order of the fields matters. The last two may be left out
// and then mean unsigned samples, stored pixel by pixel; 1 means signed, or one plane per sample.
struct Layout {
  int rows, columns, allocated, stored, high, samples;
  const char *photometric;
  int pixelRepresentation = 0;
  int planar = 0;
};

_IMAGEINFO Describe(const Layout &l) {
  _IMAGEINFO info;
  info.rows = l.rows;
  info.columns = l.columns;
  info.bitsAllocated = l.allocated;
  info.bitsStored = l.stored;
  info.highBit = l.high;
  info.samplesPerPixel = l.samples;
  info.pixelRepresentation = l.pixelRepresentation;
  info.planarConfiguration = l.planar;
  std::strncpy(info.photometricText, l.photometric, sizeof info.photometricText - 1);
  info.photometricCode = vtdic::imaging::PhotometricCode(l.photometric);
  // Computed after the other fields are filled, because FrameSizeOf works from the description.
  // Samples and Picture size their buffers by it.
  info.frameSize = vtdic::imaging::FrameSizeOf(info);
  return info;
}

// Samples that use every stored bit, runs and noise both, signed ones carrying their sign to the
// top of the word as native frames hold them.
Bytes Samples(const Layout &l, uint32_t seed) {
  // Needs at least 8 bits allocated: with 1 bit the bytes per sample would come out as 0 and the
  // division below would fail. The 1-bit refusal case uses a zero-filled buffer instead.
  const _IMAGEINFO info = Describe(l);
  const uint32_t bytes = static_cast<uint32_t>(l.allocated) / 8;
  const uint64_t count = info.frameSize / bytes;
  Bytes native(info.frameSize);
  // Position of the lowest stored bit. For 12 bits stored with high bit 15 it is 4, so values sit
  // in bits 4 to 15; with high bit 11 it is 0.
  const uint32_t low = static_cast<uint32_t>(l.high - l.stored + 1);
  // 64 bits wide, since 32 stored bits give 2^32, which a 32-bit value cannot hold.
  const uint64_t range = uint64_t{1} << l.stored;
  uint32_t state = seed;
  for (uint64_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // Of every 21 samples the first seven form a run and the other 14 are noise. Runs alternate
    // between the two highest values: with 12 bits, samples 0 to 6 take 4095 and samples 21 to 27
    // take 4094.
    uint64_t value = (i / 7) % 3 == 0 ? range - 1 - (i / 21) % 2 : (state >> 8) % range;
    // Puts the lowest value in as well, at samples 0, 97, 194 and so on, even inside a run.
    if (i % 97 == 0)
      value = 0;
    uint64_t word = value << low;
    if (l.pixelRepresentation == 1 && (value & (range >> 1)))
      word |= ~uint64_t{0} << (l.high + 1); // sign extension
    // Least significant byte first, the byte order of native little endian frames. For a signed
    // 12-bit value of 4095 the sign extension above makes the 16-bit word 0xFFFF, which is -1.
    for (uint32_t b = 0; b < bytes; ++b)
      native[i * bytes + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return native;
}

// A smooth picture with a little noise, for lossy coding.
Bytes Picture(const Layout &l) {
  const _IMAGEINFO info = Describe(l);
  const uint32_t bytes = static_cast<uint32_t>(l.allocated) / 8;
  // Values start at bit 0 with no shift, so a layout used here needs its high bit at stored - 1,
  // as all the lossy cases have.
  const double top = static_cast<double>((1u << l.stored) - 1);
  Bytes native(info.frameSize);
  uint64_t at = 0;
  for (int y = 0; y < l.rows; ++y)
    for (int x = 0; x < l.columns; ++x)
      for (int s = 0; s < l.samples; ++s) {
        // Stays between 0.1 and about 0.943 (0.5 + 0.4 + 0.05 * 6/7), so scaling by top can
        // neither go negative nor overflow the stored bits. The sample index shifts the wave,
        // which makes the colour channels differ.
        const double v = 0.5 + 0.4 * std::sin(x / 9.0 + s) * std::cos(y / 13.0) +
                         0.05 * (((x * 31 + y * 17) % 7) / 7.0);
        const auto word = static_cast<uint32_t>(v * top);
        for (uint32_t b = 0; b < bytes; ++b)
          native[at * bytes + b] = static_cast<uint8_t>(word >> (8 * b));
        ++at;
      }
  return native;
}

// Gives the compression number that SetTS takes beside the transfer syntax. Baseline and extended
// JPEG share 3, while the two JPEG 2000 codings have separate numbers. Without a default label,
// compilers that check enum switches can point out a coding added later.
int32_t CompressionOf(FrameCoding coding) {
  switch (coding) {
  case FrameCoding::kRle:
    return 1;
  case FrameCoding::kJpegLossless:
    return 2;
  case FrameCoding::kJpegBaseline:
  case FrameCoding::kJpegExtended:
    return 3;
  case FrameCoding::kJ2kLossless:
    return 6;
  case FrameCoding::kJ2k:
    return 7;
  }
  return 0;
}

// Codes the frame, puts it into a data set labelled as the coding says and decodes it again.
struct RoundTrip {
  // Both results start at a value that is not a real outcome: decoded keeps 0xFFFF when encoding
  // failed, because CodeAndDecode returns before it decodes.
  uint16_t encoded = 0xFFFF;
  uint16_t decoded = 0xFFFF;
  Bytes item;
  Bytes back;
  CodedFrameAttributes attributes;
};

RoundTrip CodeAndDecode(const Layout &l, const Bytes &native, const FrameCodingRequest &request) {
  RoundTrip trip;
  // This data set only lends its codecs to the encoder. The coded frame goes into a second, fresh
  // one, so decoding depends on the labels and the item alone.
  VDicomDS coder;
  trip.encoded = vtdic::imaging::EncodeFrame(vtdic::imaging::StateOf(coder).codecs, native,
                                             Describe(l), request, trip.item, trip.attributes);
  if (trip.encoded != VTDIC_OK)
    return trip;
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, CompressionOf(request.coding));
  // The label is the photometric interpretation the encoder reported, not the one put in. RGB
  // coded as lossless JPEG 2000 comes back as YBR_RCT, and the decoder needs that to undo the
  // colour transform.
  SetLayout(ds, l.rows, l.columns, l.allocated, l.stored, l.high, l.samples,
            vtdic::imaging::PhotometricText(trip.attributes.photometricCode));
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(l.pixelRepresentation));
  // Planar configuration has a meaning only with more than one sample per pixel, so single-sample
  // frames go without the element.
  if (l.samples > 1)
    Set(ds, VTDIC_TAG(0x0028, 0x0006), std::to_string(trip.attributes.planarConfiguration));
  _DICOMELEMENT *pixelData =
      EncapsulatedPixels(ds, "", {std::string(trip.item.begin(), trip.item.end())});
  _IMAGEINFO info;
  trip.decoded = vtdic::imaging::Describe(ds, pixelData, info, false);
  if (trip.decoded == VTDIC_OK)
    trip.decoded = vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, 0, trip.back);
  // The rearrangement goes one way, from interleaved samples to planes.
  if (trip.decoded == VTDIC_OK && trip.attributes.planarConfiguration != l.planar) {
    // JPEG and JPEG 2000 frames decode interleaved; compare in the original's configuration.
    Bytes planes(trip.back.size());
    // Sample s of pixel p moves from position p * samples + s to s * pixels + p. In a 4 x 3 RGB
    // frame of 12 pixels, sample 1 of pixel 2 moves from 7 to 14.
    const size_t pixels = size_t(l.rows) * l.columns, bytes = size_t(l.allocated) / 8;
    for (size_t p = 0; p < pixels; ++p)
      for (size_t s = 0; s < size_t(l.samples); ++s)
        std::memcpy(&planes[(s * pixels + p) * bytes], &trip.back[(p * l.samples + s) * bytes],
                    bytes);
    trip.back = planes;
  }
  return trip;
}

// The precision byte of a JPEG stream's frame header, or -1.
int JpegPrecision(const Bytes &stream) {
  // Starts after the two-byte start-of-image marker and takes the first FF C0 to FF C3. The marker
  // and the segment length fill four bytes, so the precision is the fifth: FF C3 00 0B 08 gives 8.
  // C4 is left out because it opens a Huffman table, and the loop bound keeps the fifth byte
  // inside the stream.
  for (size_t i = 2; i + 4 < stream.size(); ++i)
    if (stream[i] == 0xFF && stream[i + 1] >= 0xC0 && stream[i + 1] <= 0xC3)
      return stream[i + 4];
  return -1;
}

// One layout, one coding and what the encoder must report afterwards. The photometric
// interpretation is given separately because a lossless coding may still change it.
struct LosslessCase {
  const char *what;
  Layout layout;
  FrameCoding coding;
  const char *photometricAfter;
  int jpegPrecision; // -1: not a JPEG stream
};

class LosslessCodings : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessCodings, DecodeToTheSameBytes) {
  const LosslessCase &c = GetParam();
  const Bytes native = Samples(c.layout, 7);
  FrameCodingRequest request;
  request.coding = c.coding;
  const RoundTrip trip = CodeAndDecode(c.layout, native, request);
  ASSERT_EQ(trip.encoded, VTDIC_OK);
  // DICOM requires items of even length, so an odd coded stream has to be padded.
  EXPECT_EQ(trip.item.size() % 2, 0u);
  EXPECT_FALSE(trip.attributes.lossy);
  EXPECT_EQ(trip.attributes.lossyMethod, nullptr);
  EXPECT_STREQ(vtdic::imaging::PhotometricText(trip.attributes.photometricCode),
               c.photometricAfter);
  if (c.jpegPrecision >= 0) {
    EXPECT_EQ(JpegPrecision(trip.item), c.jpegPrecision);
  }
  ASSERT_EQ(trip.decoded, VTDIC_OK);
  // Compared as a bool, so a failure prints the message and not the contents of two byte vectors.
  EXPECT_TRUE(trip.back == native) << "the decoded frame differs from the coded one";
}

// The layouts shared by the three lossless codings. rgbAfter is the interpretation expected for
// the RGB rows, and p8, p12 and p16 are the expected JPEG precisions. Twelve stored bits do not
// always mean p12: at the top of the word or with an extended sign the bits in use reach bit 15,
// so those rows expect p16, as does the planar 12-bit RGB row. The list ends without a comma, so
// the user adds one.
#define LAYOUTS_FOR(coding, rgbAfter, p8, p12, p16)                                                \
  {"gray 8", {5, 7, 8, 8, 7, 1, "MONOCHROME2"}, coding, "MONOCHROME2", p8},                        \
      {"gray 12 of 16", {6, 5, 16, 12, 11, 1, "MONOCHROME2"}, coding, "MONOCHROME2", p12},         \
      {"gray 12 of 16 at the top",                                                                 \
       {4, 4, 16, 12, 15, 1, "MONOCHROME1"},                                                       \
       coding,                                                                                     \
       "MONOCHROME1",                                                                              \
       p16},                                                                                       \
      {"gray 16", {4, 9, 16, 16, 15, 1, "MONOCHROME2"}, coding, "MONOCHROME2", p16},               \
      {"signed 8", {3, 6, 8, 8, 7, 1, "MONOCHROME2", 1}, coding, "MONOCHROME2", p8},               \
      {"signed 12 of 16", {5, 5, 16, 12, 11, 1, "MONOCHROME2", 1}, coding, "MONOCHROME2", p16},    \
      {"signed 16", {3, 3, 16, 16, 15, 1, "MONOCHROME2", 1}, coding, "MONOCHROME2", p16},          \
      {"RGB 8", {3, 5, 8, 8, 7, 3, "RGB"}, coding, rgbAfter, p8},                                  \
      {"RGB 8 planar", {4, 3, 8, 8, 7, 3, "RGB", 0, 1}, coding, rgbAfter, p8},                     \
      {"RGB 16", {3, 3, 16, 16, 15, 3, "RGB"}, coding, rgbAfter, p16},                             \
      {"RGB 12 of 16 planar", {2, 5, 16, 12, 11, 3, "RGB", 0, 1}, coding, rgbAfter, p16},          \
      {"YBR_FULL 8", {3, 4, 8, 8, 7, 3, "YBR_FULL"}, coding, "YBR_FULL", p8},                      \
      {"palette 8", {3, 3, 8, 8, 7, 1, "PALETTE COLOR"}, coding, "PALETTE COLOR", p8}, {           \
    "palette 16", {2, 7, 16, 16, 15, 1, "PALETTE COLOR"}, coding, "PALETTE COLOR", p16             \
  }

// RLE also takes 32-bit samples and four samples per pixel. kRefusals holds the opposite cases,
// where JPEG and JPEG 2000 turn such layouts down.
const LosslessCase kRle[] = {
    LAYOUTS_FOR(FrameCoding::kRle, "RGB", -1, -1, -1),
    {"gray 32", {3, 5, 32, 32, 31, 1, "MONOCHROME2"}, FrameCoding::kRle, "MONOCHROME2", -1},
    {"signed 32", {2, 3, 32, 32, 31, 1, "MONOCHROME2", 1}, FrameCoding::kRle, "MONOCHROME2", -1},
    {"ARGB 8", {2, 3, 8, 8, 7, 4, "ARGB"}, FrameCoding::kRle, "ARGB", -1},
    {"CMYK 16 planar", {2, 3, 16, 16, 15, 4, "CMYK", 0, 1}, FrameCoding::kRle, "CMYK", -1},
};
const LosslessCase kJpegLossless[] = {
    LAYOUTS_FOR(FrameCoding::kJpegLossless, "RGB", 8, 12, 16),
};
// RGB goes through the reversible colour transform, hence YBR_RCT, yet must still decode to the
// same bytes. These are not JPEG streams, so no precision is checked.
const LosslessCase kJ2kLossless[] = {
    LAYOUTS_FOR(FrameCoding::kJ2kLossless, "YBR_RCT", -1, -1, -1),
};

INSTANTIATE_TEST_SUITE_P(Rle, LosslessCodings, testing::ValuesIn(kRle), CaseName<LosslessCase>);
INSTANTIATE_TEST_SUITE_P(JpegLossless, LosslessCodings, testing::ValuesIn(kJpegLossless),
                         CaseName<LosslessCase>);
INSTANTIATE_TEST_SUITE_P(J2kLossless, LosslessCodings, testing::ValuesIn(kJ2kLossless),
                         CaseName<LosslessCase>);

// Peak signal-to-noise ratio of the decoded frame against the original, in dB.
double Psnr(const Layout &l, const Bytes &a, const Bytes &b) {
  // Takes 10 * log10(peak² * count / sum of squared differences). If every 8-bit sample were off
  // by 1, this would give 10 * log10(65025), about 48.1 dB. Words are read as unsigned values
  // starting at bit 0, and b must be at least as long as a.
  const size_t bytes = size_t(l.allocated) / 8;
  double squares = 0;
  const size_t count = a.size() / bytes;
  for (size_t i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    for (size_t k = 0; k < bytes; ++k) {
      x |= a[i * bytes + k] << (8 * k);
      y |= b[i * bytes + k] << (8 * k);
    }
    squares += double(x - y) * double(x - y);
  }
  const double peak = double((1u << l.stored) - 1);
  // Identical frames would divide by zero; 999 stands above each floor used in the cases.
  return squares == 0 ? 999 : 10 * std::log10(peak * peak * double(count) / squares);
}

// The floors are the lowest PSNR accepted at the two ends of the quality scale, where a larger
// quality number means a smaller and coarser frame.
struct LossyCase {
  const char *what;
  Layout layout;
  FrameCoding coding;
  const char *photometricAfter;
  const char *method;
  double floorAtBest;     // dB at quality 2
  double floorAtSmallest; // dB at quality 255
};

class LossyCodings : public testing::TestWithParam<LossyCase> {};

TEST_P(LossyCodings, StayCloseAndShrinkWithTheQuality) {
  const LossyCase &c = GetParam();
  const Bytes native = Picture(c.layout);
  // The largest possible size, so the first quality passes the comparison; after that each coded
  // frame must be strictly smaller than the one before.
  size_t previousSize = SIZE_MAX;
  for (int32_t quality : {2, 20, 255}) {
    FrameCodingRequest request;
    request.coding = c.coding;
    request.quality = quality;
    const RoundTrip trip = CodeAndDecode(c.layout, native, request);
    ASSERT_EQ(trip.encoded, VTDIC_OK) << "quality " << quality;
    ASSERT_EQ(trip.decoded, VTDIC_OK) << "quality " << quality;
    EXPECT_TRUE(trip.attributes.lossy);
    EXPECT_STREQ(trip.attributes.lossyMethod, c.method);
    EXPECT_STREQ(vtdic::imaging::PhotometricText(trip.attributes.photometricCode),
                 c.photometricAfter);
    EXPECT_LT(trip.item.size(), previousSize) << "quality " << quality;
    previousSize = trip.item.size();
    const double psnr = Psnr(c.layout, native, trip.back);
    // Quality 20 is held only to the lower floor meant for 255; the strict floor applies to
    // quality 2 alone.
    EXPECT_GE(psnr, quality == 2 ? c.floorAtBest : c.floorAtSmallest) << "quality " << quality;
  }
}

// Unlike most lossless cases these frames are large enough for quality to show in the coded size.
// JPEG 2000 turns RGB into YBR_ICT, the irreversible transform, while baseline JPEG keeps it as
// RGB.
const LossyCase kLossyCases[] = {
    {"baseline gray 8",
     {64, 48, 8, 8, 7, 1, "MONOCHROME2"},
     FrameCoding::kJpegBaseline,
     "MONOCHROME2",
     "ISO_10918_1",
     45,
     20},
    {"baseline RGB 8 planar",
     {40, 40, 8, 8, 7, 3, "RGB", 0, 1},
     FrameCoding::kJpegBaseline,
     "RGB",
     "ISO_10918_1",
     40,
     15},
    {"extended gray 12",
     {48, 64, 16, 12, 11, 1, "MONOCHROME2"},
     FrameCoding::kJpegExtended,
     "MONOCHROME2",
     "ISO_10918_1",
     50,
     20},
    {"J2K gray 16",
     {64, 64, 16, 16, 15, 1, "MONOCHROME2"},
     FrameCoding::kJ2k,
     "MONOCHROME2",
     "ISO_15444_1",
     50,
     20},
    {"J2K RGB 8", {48, 40, 8, 8, 7, 3, "RGB"}, FrameCoding::kJ2k, "YBR_ICT", "ISO_15444_1", 40, 15},
};

INSTANTIATE_TEST_SUITE_P(Lossy, LossyCodings, testing::ValuesIn(kLossyCases), CaseName<LossyCase>);

struct RefusalCase {
  const char *what;
  Layout layout;
  FrameCoding coding;
  uint16_t result;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// CheckFrameCoding and EncodeFrame must give the same code for a layout, so a caller can ask first
// and rely on the answer.
TEST_P(Refusals, BeforeAnythingIsCoded) {
  const RefusalCase &c = GetParam();
  const _IMAGEINFO info = Describe(c.layout);
  FrameCodingRequest request;
  request.coding = c.coding;
  request.quality = 10;
  EXPECT_EQ(vtdic::imaging::CheckFrameCoding(info, request), c.result);
  VDicomDS ds;
  // Starts with content so that the check below can tell an emptied item from an untouched one.
  // The 99 in the attributes does the reverse: it must survive the refusal.
  Bytes item{1, 2, 3};
  CodedFrameAttributes attributes;
  attributes.photometricCode = 99;
  // Sized to the frame, so that the layout and not the buffer size is the reason for the refusal.
  const Bytes native(info.frameSize, 0);
  EXPECT_EQ(vtdic::imaging::EncodeFrame(vtdic::imaging::StateOf(ds).codecs, native, info, request,
                                        item, attributes),
            c.result);
  EXPECT_TRUE(item.empty());
  EXPECT_EQ(attributes.photometricCode, 99) << "the attributes stay as they were";
}

// In these rows 9 goes with sample widths or signedness a coding cannot hold, and 12 with
// photometric interpretations it cannot hold. Palette samples are indexes into a colour table,
// where a small lossy error can pick an unrelated colour; the lossless codings accept them. With 8
// bits allocated the highest bit is 7, so a high bit of 8 is refused.
const RefusalCase kRefusals[] = {
    {"32-bit JPEG lossless", {2, 2, 32, 32, 31, 1, "MONOCHROME2"}, FrameCoding::kJpegLossless, 9},
    {"32-bit J2K", {2, 2, 32, 32, 31, 1, "MONOCHROME2"}, FrameCoding::kJ2kLossless, 9},
    {"12-bit baseline", {2, 2, 16, 12, 11, 1, "MONOCHROME2"}, FrameCoding::kJpegBaseline, 9},
    {"8-bit extended", {2, 2, 8, 8, 7, 1, "MONOCHROME2"}, FrameCoding::kJpegExtended, 9},
    {"16-bit extended", {2, 2, 16, 16, 15, 1, "MONOCHROME2"}, FrameCoding::kJpegExtended, 9},
    {"signed baseline", {2, 2, 8, 8, 7, 1, "MONOCHROME2", 1}, FrameCoding::kJpegBaseline, 9},
    {"palette baseline", {2, 2, 8, 8, 7, 1, "PALETTE COLOR"}, FrameCoding::kJpegBaseline, 12},
    {"palette lossy J2K", {2, 2, 8, 8, 7, 1, "PALETTE COLOR"}, FrameCoding::kJ2k, 12},
    {"ARGB J2K", {2, 2, 8, 8, 7, 4, "ARGB"}, FrameCoding::kJ2kLossless, 12},
    {"CMYK JPEG lossless", {2, 2, 8, 8, 7, 4, "CMYK"}, FrameCoding::kJpegLossless, 12},
    {"native YBR_FULL_422 RLE", {2, 2, 8, 8, 7, 3, "YBR_FULL_422"}, FrameCoding::kRle, 12},
    {"1 bit RLE", {8, 8, 1, 1, 0, 1, "MONOCHROME2"}, FrameCoding::kRle, 11},
    {"24 bits allocated RLE", {2, 2, 24, 24, 23, 1, "MONOCHROME2"}, FrameCoding::kRle, 9},
    {"high bit past bits allocated", {2, 2, 8, 8, 8, 1, "MONOCHROME2"}, FrameCoding::kRle, 8},
    {"no rows", {0, 2, 8, 8, 7, 1, "MONOCHROME2"}, FrameCoding::kJpegLossless, 14},
};

INSTANTIATE_TEST_SUITE_P(Layouts, Refusals, testing::ValuesIn(kRefusals), CaseName<RefusalCase>);

TEST(FrameEncoder, ANativeBufferOfAnotherSizeIsRefused) {
  const Layout l{4, 4, 8, 8, 7, 1, "MONOCHROME2"};
  VDicomDS ds;
  Bytes item;
  CodedFrameAttributes attributes;
  FrameCodingRequest request;
  for (FrameCoding coding : {FrameCoding::kRle, FrameCoding::kJpegLossless, FrameCoding::kJ2k}) {
    request.coding = coding;
    // The layout needs 4 * 4 = 16 bytes, so 15 is one short.
    EXPECT_EQ(vtdic::imaging::EncodeFrame(vtdic::imaging::StateOf(ds).codecs, Bytes(15),
                                          Describe(l), request, item, attributes),
              VTDIC_ERR_ARGUMENT);
  }
}

TEST(FrameEncoder, WithoutTheModulesOnlyRleCodes) {
  const Layout l{4, 4, 8, 8, 7, 1, "MONOCHROME2"};
  const Bytes native = Samples(l, 3);
  TempFolder empty;
  VDicomDS ds;
  // Points the codecs at a folder without modules. RLE still codes, while JPEG and JPEG 2000 fail,
  // each with its own error.
  vtdic::imaging::StateOf(ds).codecs.UseFolder(empty.Path());
  struct {
    FrameCoding coding;
    uint16_t result;
  } const cases[] = {{FrameCoding::kRle, VTDIC_OK},
                     {FrameCoding::kJpegLossless, VTDIC_ERR_WRITE},
                     {FrameCoding::kJpegBaseline, VTDIC_ERR_WRITE},
                     {FrameCoding::kJ2kLossless, VTDIC_ERR_J2K_MODULE}};
  for (const auto &c : cases) {
    Bytes item;
    CodedFrameAttributes attributes;
    FrameCodingRequest request;
    request.coding = c.coding;
    request.quality = 10;
    EXPECT_EQ(vtdic::imaging::EncodeFrame(vtdic::imaging::StateOf(ds).codecs, native, Describe(l),
                                          request, item, attributes),
              c.result)
        << int(c.coding);
    // A failed coding must leave no partial item behind.
    EXPECT_EQ(item.empty(), c.result != VTDIC_OK);
  }
}

TEST(FrameEncoder, J2kOptionsAreCheckedAndTheirLosslessControlIsHonoured) {
  const Layout l{16, 16, 8, 8, 7, 1, "MONOCHROME2"};
  const Bytes native = Samples(l, 5);
  _tagFILEJ2KOPTIONS options;
  VtJ2kDefaultOptions(&options);
  FrameCodingRequest request;
  request.coding = FrameCoding::kJ2k;
  request.quality = 20;
  // The request holds a pointer, so the later changes to options take effect without setting it
  // again, and options must outlive the calls.
  request.j2kOptions = &options;
  // JPEG 2000 code blocks have sides that are powers of two; 48 is not one, 64 is.
  options.codeBlockWidth = 48;
  RoundTrip trip = CodeAndDecode(l, native, request);
  EXPECT_EQ(trip.encoded, VTDIC_ERR_ARGUMENT);
  options.codeBlockWidth = 64;
  options.compressionControl = 0; // the options ask for lossless coding
  trip = CodeAndDecode(l, native, request);
  ASSERT_EQ(trip.encoded, VTDIC_OK);
  // The options win over the requested lossy coding and its quality of 20, and the attributes have
  // to say so.
  EXPECT_FALSE(trip.attributes.lossy) << "labelled lossless since it is";
  ASSERT_EQ(trip.decoded, VTDIC_OK);
  EXPECT_TRUE(trip.back == native);
}

TEST(FrameEncoder, JpegOutputLargerThanTheFrameStillFits) {
  const Layout l{128, 128, 8, 8, 7, 3, "RGB"};
  Bytes native(128 * 128 * 3);
  uint32_t state = 1;
  for (uint8_t &sample : native) { // noise: every difference costs more than its byte
    state = state * 1103515245u + 12345u;
    sample = static_cast<uint8_t>(state >> 16);
  }
  FrameCodingRequest request;
  request.coding = FrameCoding::kJpegLossless;
  const RoundTrip trip = CodeAndDecode(l, native, request);
  ASSERT_EQ(trip.encoded, VTDIC_OK);
  // The frame has 49152 bytes, so the item must exceed 53248. An output buffer of the frame size
  // plus 4096 bytes would be too small for it.
  EXPECT_GT(trip.item.size(), native.size() + 4096);
  ASSERT_EQ(trip.decoded, VTDIC_OK);
  EXPECT_TRUE(trip.back == native);
}

// A DICOM decimal string holds at most 16 characters, so 1000 / 300 has to be cut to 3.333. Whole
// ratios carry no decimal point, a coded size above the native one gives a ratio below 1, and a
// coded size of 0 gives "1" where a division would fail.
TEST(CompressionRatioText, FitsADecimalString) {
  struct {
    uint64_t native, coded;
    const char *text;
  } const cases[] = {{1000, 100, "10"},
                     {1000, 300, "3.333"},
                     {1, 2, "0.5"},
                     {0xFFFFFFFEull, 2, "2147483647"},
                     {100, 0, "1"}};
  for (const auto &c : cases) {
    const std::string text = vtdic::imaging::CompressionRatioText(c.native, c.coded);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), 16u);
  }
}

} // namespace
