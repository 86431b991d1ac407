// Depth rules and record checks shared by every kernel operation.
#pragma once

#include <vtr/kernel.h>

#include <cstddef>
#include <cstdint>

namespace vtr {

using Bitmap = struct_VANTRO_Bitmap;

constexpr size_t kQuadBytes = 4;

inline bool IsSupportedDepth(int32_t bits) {
  switch (bits) {
  case 1:
  case 4:
  case 8:
  case 12:
  case 16:
  case 24:
  case 32:
  case 48:
    return true;
  default:
    return false;
  }
}
inline bool IsIndexedDepth(int32_t bits) { return bits == 1 || bits == 4 || bits == 8; }
// Formats are told apart by depth and, at 32 bits, by the colour order.
inline bool IsGray32(int32_t bits, int32_t order) {
  return bits == 32 && order == VTR_ORDER_GRAY32;
}
// Samples with valid bits rather than display levels: 12, 16 and 48 bits, and 32-bit gray.
inline bool IsSampleFormat(int32_t bits, int32_t order) {
  return bits == 12 || bits == 16 || bits == 48 || IsGray32(bits, order);
}
inline bool IsColorFormat(int32_t bits, int32_t order) {
  return bits == 24 || bits == 48 || (bits == 32 && !IsGray32(bits, order));
}
inline bool IsSampleFormat(const struct_VANTRO_Bitmap &b) {
  return IsSampleFormat(b.bitsPerPixel, b.colorOrder);
}
inline bool IsColorFormat(const struct_VANTRO_Bitmap &b) {
  return IsColorFormat(b.bitsPerPixel, b.colorOrder);
}
// Bits a pixel takes in memory: 12-bit samples take a whole word.
inline int32_t StorageBits(int32_t bits) { return bits == 12 ? 16 : bits; }
// Valid bits a sample format can hold.
inline int32_t SampleCapacity(int32_t bits) { return bits == 12 ? 12 : bits == 32 ? 32 : 16; }
inline uint32_t PaletteCapacity(int32_t bits) { return IsIndexedDepth(bits) ? 1u << bits : 0; }
// Palette entries in use; only 1, 4 and 8-bit bitmaps have a palette.
inline uint32_t PaletteColors(const struct_VANTRO_Bitmap &bitmap) {
  return IsIndexedDepth(bitmap.bitsPerPixel) ? bitmap.colorsUsed : 0;
}
// Whether a lookup table gives the colours of the samples; only 12 and 16-bit bitmaps use one.
inline bool LutInUse(const struct_VANTRO_Bitmap &bitmap) {
  return (bitmap.bitsPerPixel == 12 || bitmap.bitsPerPixel == 16) &&
         (bitmap.flags & VTR_BITMAP_LUT) != 0 && bitmap.lut != nullptr && bitmap.lutLength != 0;
}

// The valid bits of a sample bitmap, from bit `low`, `count` of them.
struct ValidBits {
  int32_t low;
  int32_t count;
};
// Defaults for unset fields; false when the fields contradict each other or the word.
bool SampleBitsOf(const Bitmap &bitmap, ValidBits *bits);

// VTR_OK, or why the record cannot be used at all.
int CheckRecord(const Bitmap *bitmap);
// VTR_OK when the record also holds pixels whose fields are consistent enough to address safely.
int CheckPixels(const Bitmap *bitmap);
// CheckRecord of an operation's target, then CheckPixels of its source.
int CheckPair(const Bitmap *target, const Bitmap *source);
// CheckPixels, then a caller's row buffer and a row number that the bitmap has.
int CheckRowAccess(const Bitmap *bitmap, const void *buffer, int32_t row);

inline uint8_t *RowAt(const Bitmap &bitmap, int32_t row) {
  return bitmap.pixels + static_cast<size_t>(row) * bitmap.bytesPerLine;
}
// The memory row holding display row `row` (display rows run top-down).
inline int32_t MemoryRow(const Bitmap &bitmap, int32_t row) {
  return bitmap.viewPerspective == VTR_VIEW_TOP_DOWN ? row : bitmap.height - 1 - row;
}

} // namespace vtr
