// Rows handed to codecs at another depth, and taken back.
#include "kernel_fixture.h"

using namespace kernel_test;

namespace {

TEST(RowConversion, AcrossDepthPairs) {
  struct Case {
    const char *what;
    // A highBit of -1 means that the whole sample width counts: 0xABCD taken to 12 bits gives
    // 0xABC. With a highBit of 11 the same 16-bit storage holds 12-bit values, so 0x0ABC passes to
    // 12 bits unchanged and 0xF123 loses its top four bits.
    int32_t bits, order, highBit;
    std::vector<uint8_t> row; // two pixels
    std::vector<uint8_t> palette;
    int32_t foreignBits, foreignOrder;
    std::vector<uint8_t> foreign;
    // False where the conversion loses information, such as low bits dropped on the way to 8 bits,
    // stray bits above the high bit, or colour reduced to gray. Pure red becomes 76 and pure blue
    // 29, from which the colours cannot be regained.
    bool roundTrip; // putting the foreign row back restores the bitmap's row
  };
  // clang-format off
  const Case cases[] = {
      {"16 with 12 valid bits to 16: values pass", 16, 0, 11, Words({0x0ABC, 0xF123}), {}, 16, 0,
       Words({0x0ABC, 0x0123}), false},
      {"16 with 12 valid bits to 12", 16, 0, 11, Words({0x0ABC, 0x0123}), {}, 12, 0,
       Words({0x0ABC, 0x0123}), true},
      {"16 with 12 valid bits to 8", 16, 0, 11, Words({0x0ABC, 0x0123}), {}, 8, 0, {0xAB, 0x12},
       false},
      {"16 bits to 12 drops the low bits", 16, 0, -1, Words({0xABCD, 0x1234}), {}, 12, 0,
       Words({0x0ABC, 0x0123}), false},
      {"8-bit gray to 16: eight valid bits", 8, 0, -1, {200, 7}, {}, 16, 0, Words({200, 7}), true},
      {"32-bit gray to 32-bit gray", 32, VTR_ORDER_GRAY32, -1, {1, 2, 3, 4, 5, 6, 7, 8}, {}, 32,
       VTR_ORDER_GRAY32, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"32-bit gray with 18 valid bits to 16", 32, VTR_ORDER_GRAY32, 17,
       {0xFF, 0xFF, 0x03, 0, 4, 0, 0, 0},
       {}, 16, 0, Words({0xFFFF, 1}), false},
      {"8-bit gray to BGR", 8, 0, -1, {200, 7}, {}, 24, 1, {200, 200, 200, 7, 7, 7}, true},
      {"BGR to RGB", 24, 1, -1, {1, 2, 3, 4, 5, 6}, {}, 24, 0, {3, 2, 1, 6, 5, 4}, true},
      {"RGB to RGBX", 24, 0, -1, {1, 2, 3, 4, 5, 6}, {}, 32, 0, {1, 2, 3, 0, 4, 5, 6, 0}, true},
      {"RGB to 48", 24, 0, -1, {1, 2, 3, 4, 5, 6}, {}, 48, 1, Words({3, 2, 1, 6, 5, 4}), true},
      {"RGB to gray", 24, 0, -1, {255, 0, 0, 0, 0, 255}, {}, 8, 0, {76, 29}, false},
      {"palette to gray 1 bit", 8, 0, -1, {0, 1}, Quads({0xFFFFFF, 0x101010}), 1, 0, {0x80}, true},
      {"palette to colour", 8, 0, -1, {1, 0}, Quads({0x0000FF, 0xFF0000}), 24, 0,
       {255, 0, 0, 0, 0, 255}, true},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OwnedBitmap bitmap;
    Fill(bitmap, 2, 1, c.bits, {c.row}, c.order, c.palette);
    // Set after the fill, so that the row bytes go in as listed and just their interpretation
    // changes. With 18 valid bits, 0x3FFFF is shifted right by 2 to give 0xFFFF, and 4 becomes 1.
    bitmap->highBit = c.highBit;
    // The buffer has four bytes more than the row needs. The return value must therefore be the
    // size of the converted row and not the capacity handed in.
    std::vector<uint8_t> buffer(c.foreign.size() + 4, 0);
    ASSERT_EQ(VtrGetRowConverted(bitmap.get(), 0, buffer.data(),
                                 static_cast<uint32_t>(buffer.size()), c.foreignBits,
                                 c.foreignOrder),
              static_cast<int>(c.foreign.size()));
    buffer.resize(c.foreign.size());
    EXPECT_EQ(buffer, c.foreign);
    if (c.roundTrip) {
      // Wiping the whole line first proves that the put writes the pixels itself; otherwise the
      // original row would still be there and the comparison would pass without it.
      std::fill(bitmap->pixels, bitmap->pixels + bitmap->bytesPerLine, 0xEE);
      ASSERT_EQ(VtrPutRowConverted(bitmap.get(), 0, buffer.data(),
                                   static_cast<uint32_t>(buffer.size()), c.foreignBits,
                                   c.foreignOrder),
                static_cast<int>(c.foreign.size()));
      // The comparison covers the row's own bytes and leaves out any padding, which still holds
      // the fill value or whatever the put left there.
      EXPECT_EQ(RowBytes(bitmap.get(), 0, c.row.size()), c.row);
    }
  }
}

TEST(RowConversion, PutIntoAPaletteTakesTheNearestEntry) {
  OwnedBitmap bitmap;
  Fill(bitmap, 3, 1, 8, {}, VTR_ORDER_RGB, Quads({0x000000, 0x808080, 0xFFFFFF}));
  const uint8_t gray[3] = {250, 100, 20};
  ASSERT_EQ(VtrPutRowConverted(bitmap.get(), 0, gray, 3, 8, 0), 3);
  // Distances decide the index: 100 is 28 away from 0x80 but 100 away from black, so it takes
  // entry 1, while 250 goes to white and 20 to black.
  EXPECT_EQ(RowBytes(bitmap.get(), 0, 3), (std::vector<uint8_t>{2, 1, 0}));
}

TEST(RowConversion, SampleValuesMeetTheBitmapsValidBits) {
  // A codec's 12-bit row put into a 16-bit bitmap whose samples sit at bits 4 to 15.
  OwnedBitmap bitmap;
  Fill(bitmap, 2, 1, 16, {});
  bitmap->lowBit = 4;
  const std::vector<uint8_t> row = Words({0x0ABC, 0x0FFF});
  ASSERT_EQ(VtrPutRowConverted(bitmap.get(), 0, row.data(), 4, 12, 0), 4);
  // Each value is shifted up by the low bit, so 0xABC becomes 0xABC0 and the four bits below stay
  // zero.
  EXPECT_EQ(RowBytes(bitmap.get(), 0, 4), Words({0xABC0, 0xFFF0}));
}

TEST(RowConversion, Refusals) {
  OwnedBitmap bitmap, empty;
  Fill(bitmap, 3, 2, 24, {});
  uint8_t buffer[32];
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), 0, buffer, 5, 16, 0), VTR_ERROR_BUFFER); // needs 6
  // At 1 bit a pixel, three pixels fit in a single byte, so a one-byte buffer is enough.
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), 0, buffer, 1, 1, 0), 1);
  // The bitmap has two rows, which makes index 2 the first one past the end; -1 is refused in the
  // same way and is not taken for a huge unsigned index.
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), 2, buffer, 32, 8, 0), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), -1, buffer, 32, 8, 0), VTR_ERROR_RANGE);
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), 0, buffer, 32, 10, 0), VTR_ERROR_DEPTH);
  // A depth that is valid by itself is refused when paired with an order that contradicts it, here
  // 24 bits with a 16-bit gray order.
  EXPECT_EQ(VtrGetRowConverted(bitmap.get(), 0, buffer, 32, 24, VTR_ORDER_GRAY16), VTR_ERROR_DEPTH);
  EXPECT_EQ(VtrPutRowConverted(bitmap.get(), 0, nullptr, 32, 8, 0), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrPutRowConverted(empty.get(), 0, buffer, 32, 8, 0), VTR_ERROR_NO_PIXELS);
}

} // namespace
