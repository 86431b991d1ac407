// Lossy coding of inserted frames: the transfer syntax follows the stream (12-bit JPEG is
// extended, never baseline), colour JPEG says what it holds, the Lossy Image Compression
// attributes are added, and the decoded frame stays near the bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "encoding_test_util.h"
#include "imaging_test_util.h"

namespace {

using namespace imagingtest;
using namespace encodingtest;

struct LossyCase {
  const char *what;
  int32_t compression, photometric, bits; // the bitmap's depth: 8, 16 (12 valid) or 24
  const char *transferSyntax;
  const char *interpretation;
  const char *method;
  double psnr; // the least peak signal-to-noise ratio of the decoded frame, in dB
};

constexpr int kSize = 64;

// A smooth ramp, within 12 bits for the 16-bit bitmap.
Bytes Ramp(int32_t bits) {
  Bytes rows;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int v = (x + y) * 2;
      if (bits == 16) {
        rows.push_back(uint8_t((v * 16) & 0xFF));
        rows.push_back(uint8_t((v * 16) >> 8));
      } else if (bits == 24) {
        rows.insert(rows.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)});
      } else {
        rows.push_back(uint8_t(v));
      }
    }
  return rows;
}

class Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Lossy, LabelledTruthfullyAndNearTheBitmap) {
  const LossyCase &c = GetParam();
  Bitmap bitmap;
  MakeBitmap(bitmap, kSize, kSize, c.bits, Ramp(c.bits));
  if (c.bits == 16) {
    bitmap.record.lowBit = 0;
    bitmap.record.highBit = 11;
  }
  VDicomDS ds;
  ASSERT_EQ(ds.InsertImage(nullptr, &bitmap.record, 0, c.compression, c.photometric, 0, 10, 0,
                           nullptr, nullptr),
            VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0002, 0x0010)), c.transferSyntax);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), c.interpretation);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x2110)), "01");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x2114)), c.method);
  double ratio = 0;
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x2112), &ratio, 0, 1, VTDIC_VALUE_DOUBLE);
  EXPECT_GT(ratio, 1.0);
  const std::vector<Bytes> frames = StoredFrames(ds);
  ASSERT_EQ(frames.size(), 1u);
  const Bytes expected = Ramp(c.bits);
  double squares = 0;
  size_t count = 0;
  if (c.bits == 16) {
    for (size_t i = 0; i + 1 < expected.size(); i += 2, ++count) {
      const double d = (frames[0][i] | frames[0][i + 1] << 8) - (expected[i] | expected[i + 1] << 8);
      squares += d * d;
    }
  } else {
    for (size_t i = 0; i < expected.size(); ++i, ++count) {
      // The bitmap's pixels are BGR, the frame's samples RGB.
      const size_t j = c.bits == 24 ? i - i % 3 + (2 - i % 3) : i;
      const double d = int(frames[0][i]) - int(expected[j]);
      squares += d * d;
    }
  }
  const double peak = c.bits == 16 ? 4095 : 255;
  const double mse = squares / double(count);
  const double psnr = mse == 0 ? 99 : 10 * std::log10(peak * peak / mse);
  EXPECT_GE(psnr, c.psnr);
}

const LossyCase kLossyCases[] = {
    {"JPEG baseline gray", 3, 1, 8, "1.2.840.10008.1.2.4.50", "MONOCHROME2", "ISO_10918_1", 40},
    {"JPEG extended 12 bits", 3, 1, 16, "1.2.840.10008.1.2.4.51", "MONOCHROME2", "ISO_10918_1",
     60},
    {"JPEG baseline colour is RGB", 3, 3, 24, "1.2.840.10008.1.2.4.50", "RGB", "ISO_10918_1", 35},
    {"JPEG 2000 gray", 7, 1, 8, "1.2.840.10008.1.2.4.91", "MONOCHROME2", "ISO_15444_1", 35},
    {"JPEG 2000 colour", 7, 3, 24, "1.2.840.10008.1.2.4.91", "YBR_ICT", "ISO_15444_1", 50},
};

INSTANTIATE_TEST_SUITE_P(Codings, Lossy, testing::ValuesIn(kLossyCases), CaseName<LossyCase>);

} // namespace
