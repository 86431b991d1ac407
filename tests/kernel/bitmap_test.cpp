// Bitmap records: allocation in kernel memory and over a caller's buffer, refusals, release,
// deep copies and top-down turns.
#include "kernel_fixture.h"

#include <climits>
#include <cstring>
#include <utility>

using namespace kernel_test;

namespace {

// Checks the life of a bitmap record through the kernel's C functions: allocation, refusal,
// release, copying and turning. Most tests hold the record in an OwnedBitmap, pass it to a
// function and then read the record's fields and pixel rows directly. Copies are tested by
// changing the source afterwards, and turns by comparing whole rows, padding included.
TEST(BitmapAllocate, RowsArePaddedToFourBytesAtEveryDepth) {
  // The widths are chosen so that most rows need padding: 33 pixels of 1 bit fill 5 bytes and take
  // 8, and 3 pixels of 48 bits fill 18 and take 20. At 12 bits each pixel takes two bytes, so 5
  // pixels fill 10 bytes and take 12.
  struct Case {
    int32_t bits, width;
    uint32_t bytesPerLine;
  };
  // clang-format off
  const Case cases[] = {{1, 33, 8},  {4, 9, 8},   {8, 5, 8},   {12, 5, 12},
                        {16, 3, 8},  {24, 5, 16}, {32, 3, 12}, {48, 3, 20}};
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    OwnedBitmap bitmap;
    ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), c.width, 2, c.bits, VTR_ORDER_BGR, nullptr, 0, 0),
              VTR_OK);
    EXPECT_EQ(bitmap->bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(VtrBytesPerLine(c.width, c.bits), c.bytesPerLine);
    EXPECT_EQ(bitmap->flags, VTR_BITMAP_ALLOCATED);
    EXPECT_EQ(bitmap->viewPerspective, 0);
    // BGR was requested for every depth, but records of 12 and 16 bits get the gray order instead.
    EXPECT_EQ(bitmap->colorOrder, c.bits == 12 || c.bits == 16 ? VTR_ORDER_GRAY16 : VTR_ORDER_BGR);
    for (uint32_t i = 0; i < 2 * c.bytesPerLine; ++i)
      ASSERT_EQ(bitmap->pixels[i], 0) << "pixels start zeroed";
  }
}

TEST(BitmapAllocate, RefusesWhatItCannotHold) {
  // One entry of four bytes more than the 16 colours that 4 bits can index.
  const uint8_t quads[17 * 4] = {};
  // The size limits are met from just outside: INT32_MAX pixels of 6 bytes exceed the row limit,
  // and 65536 rows of 65536 bytes make 2^32 bytes, one more than 32 bits can express. The palette
  // cases break the rule that entries and pointer come together, at a depth that can index them.
  struct Case {
    const char *what;
    int32_t width, height, bits, order;
    const uint8_t *palette;
    uint32_t colors;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {"depth 2", 4, 4, 2, 0, nullptr, 0, VTR_ERROR_DEPTH},
      {"depth 64", 4, 4, 64, 0, nullptr, 0, VTR_ERROR_DEPTH},
      {"width 0", 0, 4, 8, 0, nullptr, 0, VTR_ERROR_ARGUMENT},
      {"negative height", 4, -1, 8, 0, nullptr, 0, VTR_ERROR_ARGUMENT},
      {"row longer than INT32_MAX", INT32_MAX, 1, 48, 0, nullptr, 0, VTR_ERROR_MEMORY},
      {"block above 4 GiB", 65536, 65536, 8, 0, nullptr, 0, VTR_ERROR_MEMORY},
      {"overflowing block", INT32_MAX, INT32_MAX, 8, 0, nullptr, 0, VTR_ERROR_MEMORY},
      {"gray order for colour", 4, 4, 24, VTR_ORDER_GRAY16, nullptr, 0, VTR_ERROR_DEPTH},
      {"32-bit gray order for 16 bits", 4, 4, 16, VTR_ORDER_GRAY32, nullptr, 0, VTR_ERROR_DEPTH},
      {"unknown order", 4, 4, 8, 4, nullptr, 0, VTR_ERROR_DEPTH},
      {"17 entries for 4 bits", 4, 4, 4, 0, quads, 17, VTR_ERROR_ARGUMENT},
      {"palette for 24 bits", 4, 4, 24, 0, quads, 1, VTR_ERROR_ARGUMENT},
      {"entries without palette", 4, 4, 8, 0, nullptr, 2, VTR_ERROR_ARGUMENT},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap bitmap;
    EXPECT_EQ(
        VtrBitmapAllocate(bitmap.get(), c.width, c.height, c.bits, c.order, c.palette, c.colors, 1),
        c.expected);
    // A refusal must leave the record empty, with neither pixels nor the allocated flag, so
    // releasing it afterwards has nothing to free.
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(bitmap->flags, 0u);
  }
}

TEST(BitmapAllocate, RefusesRecordsWithAWrongSize) {
  // A plain record, not an OwnedBitmap, because its size is spoiled on purpose and it never gets
  // pixels to release.
  struct_VANTRO_Bitmap record;
  VtrBitmapInit(&record);
  record.size = 164;
  EXPECT_EQ(VtrBitmapAllocate(&record, 4, 4, 8, 0, nullptr, 0, 1), VTR_ERROR_RECORD_SIZE);
  EXPECT_EQ(VtrBitmapFree(&record), VTR_ERROR_RECORD_SIZE);
  OwnedBitmap target;
  // The target is valid here, so the error can only come from the size of the source record.
  EXPECT_EQ(VtrBitmapCopy(target.get(), &record), VTR_ERROR_RECORD_SIZE);
  // Without a record there is no size to check, so null gives the argument error instead.
  EXPECT_EQ(VtrBitmapAllocate(nullptr, 4, 4, 8, 0, nullptr, 0, 1), VTR_ERROR_ARGUMENT);
}

TEST(BitmapAllocate, KeepsItsOwnCopyOfThePalette) {
  std::vector<uint8_t> palette = Quads({0xFF0000, 0x00FF00});
  OwnedBitmap bitmap;
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 3, 1, 4, 0, palette.data(), 2, 1), VTR_OK);
  // Clears the red byte of the first entry in the caller's array; entries are stored blue, green,
  // red, so 0xFF0000 has its 0xFF at index 2. The record must still show 0xFF.
  palette[2] = 0;
  EXPECT_EQ(bitmap->colorsUsed, 2u);
  EXPECT_EQ(bitmap->palette[2], 0xFF);
  // Only two entries were given, but 4 bits can index 16, so the remaining ones must exist and be
  // zero. Index 63 is the last byte of the 64.
  EXPECT_EQ(bitmap->palette[16 * 4 - 1], 0) << "the block holds all 16 entries";
}

TEST(BitmapAllocate, CallerBufferIsUsedAndNeverFreed) {
  // Two pixels of 3 bytes fill 6 bytes and are padded to 8, and three such rows need 24. The 17
  // bytes offered first are therefore too few.
  std::vector<uint8_t> buffer(8 * 3, 0x5A);
  {
    OwnedBitmap bitmap;
    EXPECT_EQ(VtrBitmapAllocateOver(bitmap.get(), 2, 3, 24, 1, nullptr, 0, 1, buffer.data(), 17),
              VTR_ERROR_BUFFER);
    ASSERT_EQ(VtrBitmapAllocateOver(bitmap.get(), 2, 3, 24, 1, nullptr, 0, 1, buffer.data(),
                                    buffer.size()),
              VTR_OK);
    EXPECT_EQ(bitmap->pixels, buffer.data());
    EXPECT_EQ(bitmap->pixels[5], 0x5A) << "the caller's content stays";
    // With this flag clear, releasing the record leaves the pixels to their owner.
    EXPECT_EQ(bitmap->kernelFlags & VTR_KERNEL_OWNS_PIXELS, 0u);
    // Row 2 starts at byte 2 * 8 = 16 of the buffer, where the write is looked for once the record
    // is gone.
    Row(bitmap.get(), 2)[0] = 7;
  } // released here: the sanitizer build catches a free of the vector's memory
  EXPECT_EQ(buffer[16], 7);
}

TEST(BitmapAllocate, ReplacesPixelsAndFreeResetsTheRecord) {
  OwnedBitmap bitmap;
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 4, 4, 8, 0, nullptr, 0, 1), VTR_OK);
  // A mark that the second allocation must wipe out: it starts the record afresh instead of only
  // exchanging the pixels.
  bitmap->xResolution = 72;
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 2, 2, 16, 0, nullptr, 0, 1), VTR_OK);
  EXPECT_EQ(bitmap->width, 2);
  EXPECT_EQ(bitmap->xResolution, 0);
  ASSERT_EQ(VtrBitmapFree(bitmap.get()), VTR_OK);
  EXPECT_EQ(bitmap->pixels, nullptr);
  EXPECT_EQ(bitmap->size, VTR_BITMAP_RECORD_SIZE);
  // An unset bit position is -1, as 0 would name a real bit.
  EXPECT_EQ(bitmap->lowBit, -1);
  EXPECT_EQ(VtrBitmapFree(bitmap.get()), VTR_OK) << "freeing an empty record is harmless";
}

TEST(BitmapCopy, IsDeepAndKeepsEveryField) {
  OwnedBitmap source;
  Fill(source, 2, 2, 8, {{1, 2}, {3, 4}}, VTR_ORDER_RGB, Quads({0x000000, 0xFFFFFF, 0x808080}));
  source->xResolution = 96;
  // Added with |= so that the allocated flag stays; the copy must show both.
  source->flags |= VTR_BITMAP_SIGNED;
  struct_VANTRO_OverlayAttributes plane{};
  plane.size = VTR_OVERLAY_RECORD_SIZE;
  plane.rows = 1;
  plane.columns = 1;
  ASSERT_EQ(VtrSetOverlayAttributes(source.get(), 0, &plane), VTR_OK);

  OwnedBitmap copy;
  ASSERT_EQ(VtrBitmapCopy(copy.get(), source.get()), VTR_OK);
  // Changes pixels and palette after the copy. If the copy shared either block, it would show 9
  // instead of 1 and 0.
  Row(source.get(), 0)[0] = 9;
  source->palette[0] = 9;
  EXPECT_EQ(Row(copy.get(), 0)[0], 1);
  EXPECT_EQ(copy->palette[0], 0);
  EXPECT_NE(copy->pixels, source->pixels);
  EXPECT_EQ(copy->colorsUsed, 3u);
  EXPECT_EQ(copy->xResolution, 96);
  EXPECT_EQ(copy->flags, VTR_BITMAP_ALLOCATED | VTR_BITMAP_SIGNED);
  uint32_t planes = 0;
  ASSERT_EQ(VtrGetOverlayCount(copy.get(), &planes), VTR_OK);
  EXPECT_EQ(planes, 1u);
  // The overlay planes need a block of their own as well, or releasing both records would free the
  // same one twice.
  EXPECT_NE(copy->overlays, source->overlays);
  // Copying a record onto itself must not release the pixels before they are read; the 9 written
  // above has to survive.
  EXPECT_EQ(VtrBitmapCopy(source.get(), source.get()), VTR_OK);
  EXPECT_EQ(Row(source.get(), 0)[0], 9);
}

TEST(BitmapCopy, ATopDownTurnReversesBottomUpRowsExactlyAtEveryDepth) {
  const std::pair<int32_t, int32_t> formats[] = {
      {1, VTR_ORDER_RGB},     {4, VTR_ORDER_RGB},     {8, VTR_ORDER_RGB},
      {12, VTR_ORDER_GRAY16}, {16, VTR_ORDER_GRAY16}, {24, VTR_ORDER_BGR},
      {32, VTR_ORDER_BGR},    {32, VTR_ORDER_GRAY32}, {48, VTR_ORDER_RGB}};
  for (const auto &[bits, order] : formats) {
    SCOPED_TRACE(testing::Message() << bits << " bits, order " << order);
    OwnedBitmap source;
    // The final 0 makes the source bottom-up, so the turn has rows to reverse.
    ASSERT_EQ(VtrBitmapAllocate(source.get(), 3, 3, bits, order, nullptr, 0, 0), VTR_OK);
    source->flags |= VTR_BITMAP_SIGNED;
    source->lowBit = 2;
    source->highBit = 13;
    // Rows start at 0xF1, 0x01 and 0x11, as the sum wraps at 256, so no two rows are alike. The
    // loop runs over the whole line, which puts values into the padding too.
    for (int32_t y = 0; y < 3; ++y)
      for (uint32_t i = 0; i < source->bytesPerLine; ++i)
        Row(source.get(), y)[i] = static_cast<uint8_t>(0xF1 + 16 * y + i); // every bit used
    OwnedBitmap turned;
    ASSERT_EQ(VtrBitmapCopyTopDown(turned.get(), source.get()), VTR_OK);
    EXPECT_EQ(turned->viewPerspective, VTR_VIEW_TOP_DOWN);
    EXPECT_EQ(turned->flags & VTR_BITMAP_SIGNED, VTR_BITMAP_SIGNED);
    EXPECT_EQ(turned->highBit, 13);
    EXPECT_EQ(turned->colorOrder, source->colorOrder);
    // With three rows, row 0 must equal source row 2 and the middle row stays where it is.
    for (int32_t y = 0; y < 3; ++y)
      EXPECT_EQ(RowBytes(turned.get(), y, turned->bytesPerLine),
                RowBytes(source.get(), 2 - y, source->bytesPerLine));

    // Turning again must not flip the rows back: the function goes by the view stored in the
    // source.
    OwnedBitmap again;
    ASSERT_EQ(VtrBitmapCopyTopDown(again.get(), turned.get()), VTR_OK);
    EXPECT_EQ(RowBytes(again.get(), 0, again->bytesPerLine),
              RowBytes(turned.get(), 0, turned->bytesPerLine))
        << "a top-down source is copied as it is";
  }
}

// Source and target are the same record, so the rows have to trade places without one overwriting
// the other before it is read.
TEST(BitmapCopy, TurnsInPlace) {
  OwnedBitmap bitmap;
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), 1, 2, 8, 0, nullptr, 0, 0), VTR_OK);
  Row(bitmap.get(), 0)[0] = 1;
  Row(bitmap.get(), 1)[0] = 2;
  ASSERT_EQ(VtrBitmapCopyTopDown(bitmap.get(), bitmap.get()), VTR_OK);
  EXPECT_EQ(Row(bitmap.get(), 0)[0], 2);
  EXPECT_EQ(bitmap->viewPerspective, 1);
}

} // namespace
