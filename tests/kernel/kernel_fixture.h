// Small helpers for kernel tests: an owning bitmap record and direct pixel access, written
// byte by byte so that expectations do not lean on the kernel's own sample code.
#pragma once

#include <gtest/gtest.h>

#include <vtr/kernel.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kernel_test {

// An initialised record that is released at the end of the test.
struct OwnedBitmap {
  struct_VANTRO_Bitmap b;
  OwnedBitmap() { VtrBitmapInit(&b); }
  ~OwnedBitmap() { VtrBitmapFree(&b); }
  OwnedBitmap(const OwnedBitmap &) = delete;
  OwnedBitmap &operator=(const OwnedBitmap &) = delete;
  struct_VANTRO_Bitmap *operator->() { return &b; }
  struct_VANTRO_Bitmap *get() { return &b; }
};

inline uint8_t *Row(struct_VANTRO_Bitmap *b, int32_t row) {
  return b->pixels + row * b->bytesPerLine;
}

inline uint32_t Word(const uint8_t *p) { return p[0] | p[1] << 8; }
inline void SetWord(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Quads (blue, green, red, 0) from 0xRRGGBB colours.
inline std::vector<uint8_t> Quads(std::initializer_list<uint32_t> colors) {
  std::vector<uint8_t> quads;
  for (uint32_t c : colors)
    quads.insert(quads.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  return quads;
}

// An allocated top-down bitmap whose rows hold the given bytes (each row's first bytes).
inline void Fill(OwnedBitmap &bitmap, int32_t width, int32_t height, int32_t bits,
                 std::initializer_list<std::vector<uint8_t>> rows, int32_t order = VTR_ORDER_RGB,
                 const std::vector<uint8_t> &palette = {}) {
  ASSERT_EQ(VtrBitmapAllocate(bitmap.get(), width, height, bits, order,
                              palette.empty() ? nullptr : palette.data(),
                              static_cast<uint32_t>(palette.size() / 4), VTR_VIEW_TOP_DOWN),
            VTR_OK);
  int32_t y = 0;
  for (const auto &row : rows) {
    ASSERT_LT(y, height);
    ASSERT_LE(row.size(), bitmap->bytesPerLine);
    std::copy(row.begin(), row.end(), Row(bitmap.get(), y++));
  }
}

// 16-bit words as little-endian bytes.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
  return bytes;
}

inline std::vector<uint8_t> RowBytes(struct_VANTRO_Bitmap *b, int32_t row, size_t count) {
  return std::vector<uint8_t>(Row(b, row), Row(b, row) + count);
}

} // namespace kernel_test
