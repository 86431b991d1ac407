// Row transfers bounded by the bitmap, row access brackets, and packed 12-bit expansion.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

// Gives each test a small two-row bitmap whose second row starts with a marker byte, and a scratch
// buffer larger than one row. A failed ASSERT in SetUp keeps the test body from running on a
// bitmap without pixels.
class RowTransfer : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 3, 2, 8, 0, nullptr, 0, 1), VTR_OK); // 4 bytes a row
    Row(bitmap.get(), 1)[0] = 0x11;
  }
  OwnedBitmap bitmap;
  uint8_t buffer[16] = {};
};

TEST_F(RowTransfer, MovesAtMostOneLine) {
  struct Case {
    int32_t row;
    uint32_t count;
    int expected;
  };
  // clang-format off
  const Case cases[] = {{1, 4, 4}, {1, 2, 2}, {1, 0, 0}, {1, 1000, 4}, {1, UINT32_MAX, 4},
                        {-1, 4, VTR_ERROR_RANGE}, {2, 4, VTR_ERROR_RANGE},
                        {INT32_MAX, 4, VTR_ERROR_RANGE}};
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " count " << c.count);
    // Refilled for each case, so that bytes left by an earlier read cannot pass for bytes of this
    // one.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(VtrGetRow(bitmap.get(), buffer, c.row, c.count), c.expected);
    if (c.expected > 0) {
      EXPECT_EQ(buffer[0], 0x11);
    }
    // The index is that of the first byte that must stay untouched: buffer[4] after a full line,
    // and buffer[0] when nothing was moved or the call was refused.
    EXPECT_EQ(buffer[c.expected > 0 ? c.expected : 0], 0xEE) << "nothing past the moved bytes";
    // The put returns the bytes just read to the same row, so the marker is still there for the
    // next case.
    EXPECT_EQ(VtrPutRow(bitmap.get(), buffer, c.row, c.count), c.expected);
  }
}

TEST_F(RowTransfer, PutWritesOnlyItsRow) {
  const uint8_t line[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Eight bytes are offered for a 4-byte line. Without the limit the last four would run on into
  // row 1 and replace its marker.
  ASSERT_EQ(VtrPutRow(bitmap.get(), line, 0, sizeof line), 4);
  EXPECT_EQ(RowBytes(bitmap.get(), 0, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(Row(bitmap.get(), 1)[0], 0x11);
}

TEST_F(RowTransfer, RefusesMissingPixelsBuffersAndBrokenRecords) {
  EXPECT_EQ(VtrGetRow(bitmap.get(), nullptr, 0, 4), VTR_ERROR_ARGUMENT);
  bitmap->bytesPerLine = 2; // shorter than three 8-bit pixels: the fields contradict each other
  EXPECT_EQ(VtrGetRow(bitmap.get(), buffer, 0, 4), VTR_ERROR_DEPTH);
  bitmap->bytesPerLine = 4;
  OwnedBitmap empty;
  EXPECT_EQ(VtrGetRow(empty.get(), buffer, 0, 4), VTR_ERROR_NO_PIXELS);
  EXPECT_EQ(VtrPutRow(nullptr, buffer, 0, 4), VTR_ERROR_ARGUMENT);
}

TEST_F(RowTransfer, AccessBracketsPairUp) {
  // Access is a single open or closed state and not a counter: an end without a begin is refused,
  // and so is a second begin before the end. Reading rows inside the bracket stays allowed.
  EXPECT_EQ(VtrEndRowAccess(bitmap.get()), VTR_ERROR_STATE);
  EXPECT_EQ(VtrBeginRowAccess(bitmap.get()), VTR_OK);
  EXPECT_EQ(VtrBeginRowAccess(bitmap.get()), VTR_ERROR_STATE);
  EXPECT_EQ(VtrGetRow(bitmap.get(), buffer, 0, 4), 4);
  EXPECT_EQ(VtrEndRowAccess(bitmap.get()), VTR_OK);
  OwnedBitmap empty;
  EXPECT_EQ(VtrBeginRowAccess(empty.get()), VTR_ERROR_NO_PIXELS);
}

TEST(PackedTwelveBits, ExpandsToWords) {
  // Samples 0xABC, 0x123, 0xFFF, 0x456 packed; then an odd one, 0x789, in the low bits of a word.
  const std::vector<uint8_t> packed = {0xBC, 0x3A, 0x12, 0xFF, 0x6F, 0x45, 0x89, 0xF7};
  struct Case {
    uint32_t samples;
    std::vector<uint32_t> words;
  };
  // clang-format off
  const Case cases[] = {{0, {}},
                        {1, {0xABC}},
                        {2, {0xABC, 0x123}},
                        {4, {0xABC, 0x123, 0xFFF, 0x456}},
                        {5, {0xABC, 0x123, 0xFFF, 0x456, 0x789}}};
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.samples);
    std::vector<uint8_t> out(2 * c.samples + 2, 0xEE);
    // The packed size rounds up to a whole byte, so 5 samples take (15 + 1) / 2 = 8 bytes and 1
    // sample takes 2.
    ASSERT_EQ(VtrExpand12To16(packed.data(), (3 * c.samples + 1) / 2, out.data(), 2 * c.samples,
                              c.samples),
              VTR_OK);
    for (uint32_t i = 0; i < c.samples; ++i)
      EXPECT_EQ(Word(&out[2 * i]), c.words[i]) << i;
    EXPECT_EQ(out[2 * c.samples], 0xEE);

    // Sample i is written at byte 2i but read from about byte 1.5i, so an expansion in place that
    // went front to back would overwrite packed bytes before reading them.
    std::vector<uint8_t> inPlace(packed);
    inPlace.resize(2 * c.samples + 8);
    ASSERT_EQ(
        VtrExpand12To16(inPlace.data(), inPlace.size(), inPlace.data(), inPlace.size(), c.samples),
        VTR_OK);
    for (uint32_t i = 0; i < c.samples; ++i)
      EXPECT_EQ(Word(&inPlace[2 * i]), c.words[i]) << "in place " << i;
  }
}

TEST(PackedTwelveBits, RefusesShortBuffersAndOverlaps) {
  uint8_t bytes[16] = {};
  EXPECT_EQ(VtrExpand12To16(bytes, 5, bytes + 8, 8, 4), VTR_ERROR_BUFFER); // needs 6
  EXPECT_EQ(VtrExpand12To16(bytes, 6, bytes + 8, 7, 4), VTR_ERROR_BUFFER); // needs 8
  EXPECT_EQ(VtrExpand12To16(bytes, 4, bytes, 16, 3), VTR_ERROR_BUFFER);    // odd: needs 5
  // Partial overlap is refused in both directions. Only a shared start address is accepted as
  // in-place work, as the call just above relies on to reach its size check.
  EXPECT_EQ(VtrExpand12To16(bytes + 2, 6, bytes, 8, 4), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrExpand12To16(bytes, 6, bytes + 2, 8, 4), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrExpand12To16(nullptr, 6, bytes, 8, 4), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrExpand12To16(bytes, 6, bytes + 6, 8, 4), VTR_OK) << "adjacent, not overlapping";
}

} // namespace
