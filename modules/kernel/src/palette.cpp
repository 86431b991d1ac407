// Palette entries of indexed bitmaps and lookup tables of sample bitmaps.
#include "layout.h"
#include "palette_build.h"
#include "pixels.h"

#include <cstring>

namespace vtr {
namespace {

// VTR_OK when entries first .. first + count - 1 exist for the bitmap's depth.
int CheckEntries(const Bitmap *bitmap, uint32_t first, uint32_t count, const void *quads) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if (quads == nullptr)
    return VTR_ERROR_ARGUMENT;
  // The capacity follows from the depth, not from colorsUsed, so entries beyond those in use may
  // be addressed too.
  if (!IsIndexedDepth(bitmap->bitsPerPixel))
    return VTR_ERROR_DEPTH;
  const uint32_t capacity = PaletteCapacity(bitmap->bitsPerPixel);
  // Subtracting instead of adding first and count avoids wrap-around with large values. At 4 bits
  // the capacity is 16: first 10 allows a count of 6 but not 7.
  return first < capacity && count <= capacity - first ? VTR_OK : VTR_ERROR_RANGE;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrGetPaletteEntries(const struct_VANTRO_Bitmap *bitmap, uint32_t first, uint32_t count,
                         uint8_t *quads) {
  const int checked = CheckEntries(bitmap, first, count, quads);
  if (checked != VTR_OK)
    return checked;
  // CheckRecord looks at the size field alone, so a palette that is declared but absent has to be
  // caught before colours are looked up.
  if (bitmap->colorsUsed != 0 && bitmap->palette == nullptr)
    return VTR_ERROR_DEPTH;
  const PixelFormat format = FormatOf(*bitmap);
  for (uint32_t i = 0; i < count; ++i) {
    const Color c = IndexColor(format, first + i);
    SetQuad(quads + static_cast<size_t>(i) * kQuadBytes, c.r, c.g, c.b);
  }
  return VTR_OK;
}

// Writes in place when the kernel owns the palette and colours are in use; that block must
// therefore have room for the full capacity of the depth. Otherwise a new block is made first, so
// a palette belonging to the caller is never modified.
int VtrSetPaletteEntries(struct_VANTRO_Bitmap *bitmap, uint32_t first, uint32_t count,
                         const uint8_t *quads) {
  const int checked = CheckEntries(bitmap, first, count, quads);
  if (checked != VTR_OK)
    return checked;
  const uint32_t capacity = PaletteCapacity(bitmap->bitsPerPixel);
  if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_PALETTE) == 0 || bitmap->colorsUsed == 0) {
    // Entries go into a kernel block of full size that starts with the colours in effect.
    auto *palette = static_cast<uint8_t *>(VtrAlloc1(capacity, kQuadBytes));
    if (palette == nullptr)
      return VTR_ERROR_MEMORY;
    uint32_t colors = bitmap->colorsUsed;
    // No colours in use stands for the gray ramp. It is written out in full, so entries the caller
    // does not set keep their gray level.
    if (colors == 0) {
      FillGrayLevels(bitmap->bitsPerPixel, palette);
      colors = capacity;
    } else if (bitmap->palette != nullptr) {
      std::memcpy(palette, bitmap->palette, static_cast<size_t>(colors) * kQuadBytes);
    }
    // An owned block reaches this point when colorsUsed is 0, and it is replaced here. A palette
    // that is not owned is left to its owner.
    if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_PALETTE) != 0)
      VtrFree1(bitmap->palette);
    bitmap->palette = palette;
    bitmap->colorsUsed = colors;
    bitmap->kernelFlags |= VTR_KERNEL_OWNS_PALETTE;
  }
  std::memcpy(bitmap->palette + static_cast<size_t>(first) * kQuadBytes, quads,
              static_cast<size_t>(count) * kQuadBytes);
  // The number in use grows but never shrinks. With 4 colours in use, setting entries 10 and 11
  // makes it 12; in a block newly made above, entries 4 to 9 are then zero, which is black.
  if (first + count > bitmap->colorsUsed)
    bitmap->colorsUsed = first + count;
  return VTR_OK;
}

// The bitmap gets its own copy of the table. A null table with length 0 removes the current one;
// null with a length, or a table with length 0, is an argument error.
int VtrSetLookupTable(struct_VANTRO_Bitmap *bitmap, const uint8_t *quads, uint32_t length) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if (bitmap->bitsPerPixel != 12 && bitmap->bitsPerPixel != 16)
    return VTR_ERROR_DEPTH;
  if ((quads == nullptr) != (length == 0) || length > 65536)
    return VTR_ERROR_ARGUMENT;
  uint8_t *lut = nullptr;
  if (length != 0) {
    lut = static_cast<uint8_t *>(VtrAlloc1(length, kQuadBytes));
    if (lut == nullptr)
      return VTR_ERROR_MEMORY;
    // Copied before the old table is released, so quads may point into the bitmap's current table,
    // and a failed allocation leaves that table in use.
    std::memcpy(lut, quads, static_cast<size_t>(length) * kQuadBytes);
  }
  if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_LUT) != 0)
    VtrFree1(bitmap->lut);
  bitmap->lut = lut;
  bitmap->lutLength = length;
  // Both flags follow the pointer: one makes the kernel responsible for freeing the table, the
  // other marks it as giving the samples their colours.
  if (lut != nullptr) {
    bitmap->kernelFlags |= VTR_KERNEL_OWNS_LUT;
    bitmap->flags |= VTR_BITMAP_LUT;
  } else {
    bitmap->kernelFlags &= ~VTR_KERNEL_OWNS_LUT;
    bitmap->flags &= ~VTR_BITMAP_LUT;
  }
  return VTR_OK;
}
}
