// How samples sit in the kernel's bitmap record: colour order, bottom-up rows, offset-binary
// signed samples and valid bits above a low bit. Streams are checked with opj_decompress, so the
// encoder's reading of the bitmap is verified independently of our decoder.
#include <gtest/gtest.h>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

void putWord(TestBitmap &bitmap, uint32_t row, uint32_t index, uint16_t word) {
  uint8_t *p = bitmap.pixels.data() + size_t{row} * bitmap.record.bytesPerLine + 2 * index;
  p[0] = static_cast<uint8_t>(word);
  p[1] = static_cast<uint8_t>(word >> 8);
}

uint16_t getWord(const TestBitmap &bitmap, uint32_t row, uint32_t index) {
  const uint8_t *p = bitmap.pixels.data() + size_t{row} * bitmap.record.bytesPerLine + 2 * index;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

class BitmapConventions : public testing::Test {
protected:
  // Our stream of the bitmap, as opj_decompress decodes it.
  std::vector<int32_t> peerDecoded(const TestBitmap &bitmap, int32_t bits, const Samples &like) {
    const Encoded encoded = encode(bitmap, bits, like.isSigned, losslessOptions());
    EXPECT_EQ(encoded.result, VTJ2K_OK);
    writeFile(dir / "ours.j2k", encoded.bytes);
    const auto out = dir / ("peer" + peerExtension(like));
    EXPECT_EQ(run("opj_decompress -i " + (dir / "ours.j2k").string() + " -o " + out.string()), 0);
    return readPeerImage(out, like).values;
  }

  Samples like(uint32_t width, uint32_t height, uint32_t components, uint32_t depth,
               bool isSigned) {
    Samples s;
    s.width = width, s.height = height, s.components = components, s.depth = depth;
    s.isSigned = isSigned;
    s.values.resize(size_t{width} * height * components);
    return s;
  }

  TempDir dir;
};

TEST_F(BitmapConventions, BgrPixelsAreCodedAsRedGreenBlue) {
  TestBitmap bitmap(2, 1, 24, VTR_ORDER_BGR);
  const uint8_t bgr[6] = {10, 20, 30, 40, 50, 60};
  std::copy(bgr, bgr + 6, bitmap.pixels.begin());
  EXPECT_EQ(peerDecoded(bitmap, 24, like(2, 1, 3, 8, false)),
            (std::vector<int32_t>{30, 20, 10, 60, 50, 40}));

  std::vector<uint8_t> stream = encode(bitmap, 24, false, losslessOptions()).bytes;
  TestBitmap rgb(2, 1, 24, VTR_ORDER_RGB);
  ASSERT_EQ(decode(stream, rgb, 24), VTJ2K_OK);
  EXPECT_EQ(std::vector<uint8_t>(rgb.pixels.begin(), rgb.pixels.begin() + 6),
            (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
}

TEST_F(BitmapConventions, BottomUpRowsStartAtTheEndOfTheBlock) {
  TestBitmap bitmap(1, 3, 8);
  bitmap.record.viewPerspective = 0;
  for (uint32_t row = 0; row < 3; ++row) { // memory row 0 is the image's bottom row
    bitmap.pixels[row * bitmap.record.bytesPerLine] = static_cast<uint8_t>(10 + row);
  }
  EXPECT_EQ(peerDecoded(bitmap, 8, like(1, 3, 1, 8, false)), (std::vector<int32_t>{12, 11, 10}));

  std::vector<uint8_t> stream = encode(bitmap, 8, false, losslessOptions()).bytes;
  TestBitmap topDown(1, 3, 8);
  ASSERT_EQ(decode(stream, topDown, 8), VTJ2K_OK);
  EXPECT_EQ(topDown.pixels[0], 12);
  EXPECT_EQ(topDown.pixels[2 * topDown.record.bytesPerLine], 10);
}

// A signed bitmap of the kernel holds 12-bit samples with bit 11 inverted; a plain bitmap with a
// signed request holds them as a DICOM frame does, sign-extended two's complement.
TEST_F(BitmapConventions, OffsetBinaryAndTwosComplementSignedSamples) {
  TestBitmap kernel(3, 1, 16);
  kernel.record.flags |= VTR_BITMAP_SIGNED;
  const uint16_t offsetBinary[3] = {0x000, 0x800, 0xFFF};
  for (uint32_t i = 0; i < 3; ++i) {
    putWord(kernel, 0, i, offsetBinary[i]);
  }
  EXPECT_EQ(peerDecoded(kernel, 12, like(3, 1, 1, 12, true)),
            (std::vector<int32_t>{-2048, 0, 2047}));

  std::vector<uint8_t> stream = encode(kernel, 12, true, losslessOptions()).bytes;
  TestBitmap frame(3, 1, 16);
  int32_t isSigned = 0;
  ASSERT_EQ(decode(stream, frame, 12, &isSigned), VTJ2K_OK);
  EXPECT_EQ(isSigned, 1);
  EXPECT_EQ(getWord(frame, 0, 0), 0xF800);
  EXPECT_EQ(getWord(frame, 0, 1), 0x0000);
  EXPECT_EQ(getWord(frame, 0, 2), 0x07FF);

  TestBitmap back(3, 1, 16);
  back.record.flags |= VTR_BITMAP_SIGNED;
  ASSERT_EQ(decode(stream, back, 12), VTJ2K_OK);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(getWord(back, 0, i), offsetBinary[i]);
  }
}

// Valid bits from bit 4 up: the bits below are not samples' and are neither coded nor written.
TEST_F(BitmapConventions, SamplesAboveALowBit) {
  TestBitmap bitmap(3, 1, 16);
  bitmap.record.lowBit = 4;
  bitmap.record.highBit = 15;
  const uint16_t words[3] = {0xFFF0, 0x001F, 0x000F};
  for (uint32_t i = 0; i < 3; ++i) {
    putWord(bitmap, 0, i, words[i]);
  }
  EXPECT_EQ(peerDecoded(bitmap, 12, like(3, 1, 1, 12, false)), (std::vector<int32_t>{4095, 1, 0}));

  std::vector<uint8_t> stream = encode(bitmap, 12, false, losslessOptions()).bytes;
  TestBitmap back(3, 1, 16);
  back.record.lowBit = 4;
  ASSERT_EQ(decode(stream, back, 12), VTJ2K_OK);
  EXPECT_EQ(getWord(back, 0, 0), 0xFFF0);
  EXPECT_EQ(getWord(back, 0, 1), 0x0010);
  EXPECT_EQ(getWord(back, 0, 2), 0x0000);

  back.record.lowBit = 5; // 12 bits from bit 5 do not fit a word
  EXPECT_EQ(decode(stream, back, 12), VTJ2K_ERROR_LAYOUT);
}

} // namespace
} // namespace j2ktest
