// Lossy coding: the quality factor is the compression ratio, and the error stays small on the
// smooth images lossy coding is meant for.
#include <gtest/gtest.h>

#include <cmath>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

// Encodes smooth synthetic images at a requested compression ratio and checks the stream size and,
// after decoding, the peak signal-to-noise ratio. Each LossyCase reaches one parameterised test,
// where samples go into a bitmap, through encode and decode, and back out for comparison. A second
// test encodes one image at rising ratios and looks only at the sizes.
struct LossyCase {
  uint32_t components;
  uint32_t depth;
  int32_t ratio;
  double minPsnr; // dB, against the depth's peak value; the grain alone is at about 40 dB
};

void PrintTo(const LossyCase &c, std::ostream *os) {
  *os << c.components << " x " << c.depth << " bits at ratio " << c.ratio;
}

class Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Lossy, MeetsTheRatioWithinTheErrorBound) {
  const LossyCase &c = GetParam();
  const Samples samples = smoothSamples(256, 192, c.components, c.depth);
  const TestBitmap bitmap(samples, VTR_ORDER_BGR);
  const Encoded encoded = encode(bitmap, static_cast<int32_t>(c.depth * c.components), false,
                                 defaultOptions(), c.ratio);
  ASSERT_EQ(encoded.result, VTJ2K_OK);
  // Raw size counts packed bits, not the bitmap's wider containers: 256 x 192 gray samples of 12
  // bits are 73728 bytes, so ratio 20 accepts streams from about 1843 to 3870 bytes.
  const double rawBytes = samples.values.size() * c.depth / 8.0;
  EXPECT_LE(encoded.bytes.size(), rawBytes / c.ratio * 1.05);
  EXPECT_GE(encoded.bytes.size(), rawBytes / c.ratio * 0.5);

  TestBitmap out(samples.width, samples.height, bitmap.record.bitsPerPixel, VTR_ORDER_BGR);
  ASSERT_EQ(decode(encoded.bytes, out, static_cast<int32_t>(c.depth * c.components)), VTJ2K_OK);
  const Samples decoded = out.load(c.depth, false);
  double squared = 0;
  for (size_t i = 0; i < samples.values.size(); ++i) {
    const double d = decoded.values[i] - samples.values[i];
    squared += d * d;
  }
  // An exact result would also make the signal-to-noise formula below divide by zero.
  ASSERT_GT(squared, 0) << "lossy coding came back exact";
  const double peak = samples.maxValue();
  // With a peak of 255, the 38 dB bound allows a mean squared error of about 10.3.
  const double psnr = 10 * std::log10(peak * peak * samples.values.size() / squared);
  EXPECT_GE(psnr, c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Ratios, Lossy,
                         testing::Values(LossyCase{1, 8, 10, 38}, LossyCase{1, 12, 20, 37},
                                         LossyCase{3, 8, 10, 38}, LossyCase{3, 16, 40, 36}));

TEST(LossyQuality, HigherRatiosGiveSmallerStreams) {
  const Samples samples = smoothSamples(128, 128, 1, 12);
  const TestBitmap bitmap(samples);
  // Starts at the largest size, so the first ratio has nothing to beat.
  size_t previous = SIZE_MAX;
  for (int32_t ratio : {2, 5, 20, 80}) {
    SCOPED_TRACE(ratio);
    const Encoded encoded = encode(bitmap, 12, false, defaultOptions(), ratio);
    ASSERT_EQ(encoded.result, VTJ2K_OK);
    EXPECT_LT(encoded.bytes.size(), previous);
    previous = encoded.bytes.size();
  }
}

} // namespace
} // namespace j2ktest
