// Streams that are cut short, corrupt, or describe another image than the bitmap asks for give
// failure results and leave the bitmap's pixels as they were (AddressSanitizer watches for reads
// and writes out of bounds).
#include <gtest/gtest.h>

#include <random>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

constexpr uint8_t kUntouched = 0x5A;
constexpr int32_t kWidth = 300; // with one-pixel tiles, more tiles than the syntax allows
constexpr int32_t kHeight = 240;

class DamagedStream : public testing::Test {
protected:
  DamagedStream()
      : samples(patternSamples(kWidth, kHeight, 1, 12, false)),
        stream(encodeLossless(samples).bytes) {}

  // fltLoad into a 12-bit bitmap of the stream's size whose pixels are preset; their state
  // afterwards.
  int load(const std::vector<uint8_t> &bytes, bool &untouched, int32_t width = kWidth,
           int32_t height = kHeight, int32_t bitmapBits = 16, int32_t bits = 12) {
    TestBitmap bitmap(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bitmapBits);
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), kUntouched);
    const int result = decode(bytes, bitmap, bits);
    untouched = std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                            [](uint8_t b) { return b == kUntouched; });
    return result;
  }

  Samples samples;
  std::vector<uint8_t> stream;
};

TEST_F(DamagedStream, TruncatedStreamsFail) {
  ASSERT_GT(stream.size(), 200u);
  // Inside SOC/SIZ, inside the rest of the main header, inside the tile data, and short of the
  // end-of-codestream marker.
  for (size_t keep : {size_t{0}, size_t{1}, size_t{10}, size_t{50}, size_t{120}, stream.size() / 2,
                      stream.size() - 3}) {
    SCOPED_TRACE(keep);
    bool untouched = false;
    const std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<long>(keep));
    EXPECT_EQ(load(cut, untouched), VTJ2K_ERROR_STREAM);
    EXPECT_TRUE(untouched);
  }
}

TEST_F(DamagedStream, StreamOfAnotherImageIsAMismatch) {
  struct Case {
    const char *what;
    int32_t width, height, bitmapBits, bits;
  };
  for (const Case &c : {Case{"narrower bitmap", kWidth - 1, kHeight, 16, 12},
                        Case{"wider bitmap", kWidth + 1, kHeight, 16, 12},
                        Case{"shorter bitmap", kWidth, kHeight - 1, 16, 12},
                        Case{"fewer bits asked", kWidth, kHeight, 16, 10},
                        Case{"8-bit bitmap", kWidth, kHeight, 8, 8},
                        Case{"colour bitmap", kWidth, kHeight, 48, 36}}) {
    SCOPED_TRACE(c.what);
    bool untouched = false;
    EXPECT_EQ(load(stream, untouched, c.width, c.height, c.bitmapBits, c.bits),
              VTJ2K_ERROR_MISMATCH);
    EXPECT_TRUE(untouched);
  }
}

// A main header edited to claim a huge image, no components, more tiles than the syntax allows or
// than the image size warrants, or impossible depths is refused before OpenJPEG sees it.
TEST_F(DamagedStream, ImpossibleMainHeadersAreRefused) {
  struct Edit {
    const char *what;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // SIZ starts after SOC: marker at 2, Lsiz at 4, Xsiz at 8, XTsiz at 24, Csiz at 40, the first
  // component's Ssiz at 42.
  for (const Edit &e :
       {Edit{"huge width", 8, {0x7F, 0xFF, 0xFF, 0xFF}},
        Edit{"one-pixel tiles", 24, {0, 0, 0, 1, 0, 0, 0, 1}},
        Edit{"tiles too small for the image", 24, {0, 0, 0, 8, 0, 0, 0, 8}},
        Edit{"no components", 40, {0, 0}}, Edit{"length not matching the components", 4, {0, 44}},
        Edit{"no SIZ marker", 2, {0xFF, 0x52}}, Edit{"precision 39", 42, {0x26}}}) {
    SCOPED_TRACE(e.what);
    std::vector<uint8_t> edited = stream;
    std::copy(e.bytes.begin(), e.bytes.end(), edited.begin() + static_cast<long>(e.offset));
    bool untouched = false;
    const int result = load(edited, untouched);
    EXPECT_TRUE(result == VTJ2K_ERROR_STREAM || result == VTJ2K_ERROR_MISMATCH) << result;
    EXPECT_TRUE(untouched);
  }
}

// Corrupt tile data may decode to other values (nothing in the stream can tell), but it never
// reports success with a bitmap left half-written, and never touches memory outside the bitmap.
TEST_F(DamagedStream, CorruptBytesNeverReachOutsideTheBitmap) {
  std::mt19937 random(3);
  int failures = 0;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<uint8_t> corrupt = stream;
    for (int n = 0; n < 4; ++n) {
      corrupt[2 + random() % (corrupt.size() - 2)] = static_cast<uint8_t>(random());
    }
    bool untouched = false;
    const int result = load(corrupt, untouched);
    EXPECT_TRUE(result == VTJ2K_OK || result == VTJ2K_ERROR_STREAM ||
                result == VTJ2K_ERROR_MISMATCH)
        << result;
    if (result != VTJ2K_OK) {
      EXPECT_TRUE(untouched);
      ++failures;
    }
  }
  EXPECT_GT(failures, 0); // many of them break the syntax
}

// DICOM pads a fragment of odd length with a zero byte after the end-of-codestream marker.
TEST_F(DamagedStream, PaddingAfterTheEndMarkerIsIgnored) {
  std::vector<uint8_t> padded = stream;
  padded.push_back(0);
  Samples decoded;
  ASSERT_EQ(decodeAs(padded, samples, decoded), VTJ2K_OK);
  EXPECT_EQ(decoded.values, samples.values);
}

} // namespace
} // namespace j2ktest
