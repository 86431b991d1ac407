// Bitmap records: initialisation, pixel allocation, release, copies.
#include "bitmap_build.h"
#include "overlay_planes.h"

#include <climits>
#include <cstring>

namespace vtr {

// Builds, releases and copies bitmap records. Allocation and copying both assemble a record aside
// with BuildBitmap and pass it to ReplaceContent once every step that can fail is done. The bits
// in kernelFlags say which blocks belong to the kernel: BuildBitmap and CopyLookupTable set them,
// ReleaseContent frees by them, and ReplaceContent moves them along with the pointers. Pixels in a
// caller's buffer carry no such bit and stay the caller's to release.
int BuildBitmap(Bitmap *out, int32_t width, int32_t height, int32_t bits, int32_t order,
                const uint8_t *palette, uint32_t colors, int32_t view, uint8_t *buffer,
                size_t bufferSize) {
  // Comes before the checks, so every failing return leaves an empty record that ReleaseContent
  // accepts; Convert and WidenIndexes rely on this. Whatever out held before is overwritten, not
  // freed.
  VtrBitmapInit(out);
  if (!IsSupportedDepth(bits))
    return VTR_ERROR_DEPTH;
  if (width < 1 || height < 1)
    return VTR_ERROR_ARGUMENT;
  const uint32_t bytesPerLine = VtrBytesPerLine(width, bits);
  // Width and depth have passed their checks, so 0 can only mean a line longer than INT32_MAX
  // bytes.
  if (bytesPerLine == 0)
    return VTR_ERROR_MEMORY;
  const bool colourDepth = bits == 24 || bits == 32 || bits == 48;
  if (order < VTR_ORDER_RGB || order > VTR_ORDER_GRAY32 ||
      (colourDepth && order == VTR_ORDER_GRAY16) || (order == VTR_ORDER_GRAY32 && bits != 32))
    return VTR_ERROR_DEPTH;
  if (colors > PaletteCapacity(bits) || (colors != 0 && palette == nullptr))
    return VTR_ERROR_ARGUMENT;
  // Multiplied in 64 bits: 65536 bytes per line times 65536 rows is 2^32, which would wrap to 0 in
  // 32 bits and pass the limit below.
  const uint64_t total = static_cast<uint64_t>(bytesPerLine) * static_cast<uint64_t>(height);
  if (total > VTR_BITMAP_MAX_BYTES)
    return VTR_ERROR_MEMORY;
  if (buffer != nullptr && bufferSize < total)
    return VTR_ERROR_BUFFER;

  if (colors != 0) {
    // Room for the full capacity, not just for colors; the zero fill leaves the entries past
    // colors black.
    out->palette = static_cast<uint8_t *>(VtrAlloc1(PaletteCapacity(bits), kQuadBytes));
    if (out->palette == nullptr)
      return VTR_ERROR_MEMORY;
    std::memcpy(out->palette, palette, colors * kQuadBytes);
    // Set before the pixels are allocated, so that the ReleaseContent call on failure below also
    // frees the palette.
    out->kernelFlags |= VTR_KERNEL_OWNS_PALETTE;
    out->colorsUsed = colors;
  }
  if (buffer == nullptr) {
    buffer = static_cast<uint8_t *>(VtrAlloc1(1, static_cast<size_t>(total)));
    if (buffer == nullptr) {
      ReleaseContent(out);
      return VTR_ERROR_MEMORY;
    }
    // A caller's buffer never gets this bit, so it must outlive the record's use of it.
    out->kernelFlags |= VTR_KERNEL_OWNS_PIXELS;
  }
  out->pixels = buffer;
  out->width = width;
  out->height = height;
  out->bitsPerPixel = bits;
  out->bytesPerLine = bytesPerLine;
  // 12 and 16-bit bitmaps become GRAY16 whichever accepted order was passed.
  out->colorOrder = (bits == 12 || bits == 16) ? VTR_ORDER_GRAY16 : order;
  out->viewPerspective = view;
  out->flags = VTR_BITMAP_ALLOCATED;
  return VTR_OK;
}

// The final initialisation clears pointers and ownership bits together, so a second call finds no
// block left to free.
void ReleaseContent(Bitmap *bitmap) {
  if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_PIXELS) != 0)
    VtrFree1(bitmap->pixels);
  if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_PALETTE) != 0)
    VtrFree1(bitmap->palette);
  if ((bitmap->kernelFlags & VTR_KERNEL_OWNS_LUT) != 0)
    VtrFree1(bitmap->lut);
  ReleasePlanes(bitmap->overlays);
  VtrBitmapInit(bitmap);
}

// The assignment copies pointers and ownership bits; initialising built afterwards leaves one
// owner for each block. built must not share kernel blocks with target, because those are freed
// first.
void ReplaceContent(Bitmap *target, Bitmap *built) {
  ReleaseContent(target);
  *target = *built;
  VtrBitmapInit(built);
}

void CopyDescription(Bitmap *out, const Bitmap &source) {
  // Only these two bits are taken over; out keeps its own VTR_BITMAP_ALLOCATED.
  out->flags = (out->flags & ~(VTR_BITMAP_SIGNED | VTR_BITMAP_LUT)) |
               (source.flags & (VTR_BITMAP_SIGNED | VTR_BITMAP_LUT));
  out->xResolution = source.xResolution;
  out->yResolution = source.yResolution;
  out->lowBit = source.lowBit;
  out->highBit = source.highBit;
  out->minValue = source.minValue;
  out->maxValue = source.maxValue;
  out->displayLowBit = source.displayLowBit;
  out->displayHighBit = source.displayHighBit;
}

// A source without a table counts as success. out must not own a table yet, as its pointer is
// overwritten. Length and ownership bit are set only after the allocation succeeded.
int CopyLookupTable(Bitmap *out, const Bitmap &source) {
  if (source.lut == nullptr || source.lutLength == 0)
    return VTR_OK;
  out->lut = static_cast<uint8_t *>(VtrAlloc1(source.lutLength, kQuadBytes));
  if (out->lut == nullptr)
    return VTR_ERROR_MEMORY;
  std::memcpy(out->lut, source.lut, static_cast<size_t>(source.lutLength) * kQuadBytes);
  out->lutLength = source.lutLength;
  out->kernelFlags |= VTR_KERNEL_OWNS_LUT;
  return VTR_OK;
}

int CopyOverlays(Bitmap *out, const Bitmap &source) {
  return DuplicatePlanes(source.overlays, &out->overlays) ? VTR_OK : VTR_ERROR_MEMORY;
}

// Stops at the first failure and leaves out partly filled, so the caller has to pass it to
// ReleaseContent.
int CopyAllButPixels(Bitmap *out, const Bitmap &source) {
  CopyDescription(out, source);
  const int copied = CopyLookupTable(out, source);
  return copied == VTR_OK ? CopyOverlays(out, source) : copied;
}

namespace {

// The copy behind VtrBitmapCopy and VtrBitmapCopyTopDown.
int CopyBitmap(Bitmap *target, const Bitmap *source, bool turnTopDown) {
  int checked = CheckRecord(target);
  if (checked == VTR_OK)
    checked = CheckRecord(source);
  if (checked != VTR_OK)
    return checked;
  // A bitmap copied onto itself needs work only when its rows must be turned; that case goes
  // through built like any other.
  if (target == source && (!turnTopDown || source->viewPerspective == VTR_VIEW_TOP_DOWN))
    return VTR_OK;
  Bitmap built;
  if ((source->flags & VTR_BITMAP_ALLOCATED) == 0) {
    // No pixels: only the description travels.
    VtrBitmapInit(&built);
    built.width = source->width;
    built.height = source->height;
    built.bitsPerPixel = source->bitsPerPixel;
    built.colorOrder = source->colorOrder;
    built.viewPerspective = turnTopDown ? VTR_VIEW_TOP_DOWN : source->viewPerspective;
  } else {
    checked = CheckPixels(source);
    if (checked != VTR_OK)
      return checked;
    // With 3 rows, a reversed copy fills rows 0, 1, 2 from source rows 2, 1, 0.
    const bool reverse = turnTopDown && source->viewPerspective != VTR_VIEW_TOP_DOWN;
    checked = BuildBitmap(&built, source->width, source->height, source->bitsPerPixel,
                          source->colorOrder, source->palette, PaletteColors(*source),
                          reverse ? VTR_VIEW_TOP_DOWN : source->viewPerspective, nullptr, 0);
    // Nothing to release here: BuildBitmap frees its own blocks when it fails.
    if (checked != VTR_OK)
      return checked;
    for (int32_t row = 0; row < source->height; ++row)
      std::memcpy(RowAt(built, row), RowAt(*source, reverse ? source->height - 1 - row : row),
                  built.bytesPerLine);
  }
  checked = CopyAllButPixels(&built, *source);
  if (checked != VTR_OK) {
    ReleaseContent(&built);
    return checked;
  }
  // Takes over the flags that CopyDescription leaves out. kernelFlags is not copied, so a copy of
  // a bitmap over a caller's buffer owns its pixels.
  built.flags = source->flags;
  ReplaceContent(target, &built);
  return VTR_OK;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

// Frees nothing, so a record that still owns blocks has to go through VtrBitmapFree instead.
int VtrBitmapInit(struct_VANTRO_Bitmap *bitmap) {
  if (bitmap == nullptr)
    return VTR_ERROR_ARGUMENT;
  std::memset(bitmap, 0, sizeof *bitmap);
  bitmap->size = VTR_BITMAP_RECORD_SIZE;
  bitmap->viewPerspective = VTR_VIEW_TOP_DOWN;
  bitmap->colorOrder = VTR_ORDER_RGB;
  // Bit 0 is a real position, so -1 stands for a bit position that is not set.
  bitmap->lowBit = -1;
  bitmap->highBit = -1;
  bitmap->displayLowBit = -1;
  bitmap->displayHighBit = -1;
  return VTR_OK;
}

uint32_t VtrBytesPerLine(int32_t width, int32_t bitsPerPixel) {
  if (width < 1 || !IsSupportedDepth(bitsPerPixel))
    return 0;
  // Rounds up to whole 32-bit words: 120 bits give (120 + 31) / 32 = 4 words, 16 bytes.
  const uint64_t bytes =
      (static_cast<uint64_t>(width) * static_cast<uint64_t>(StorageBits(bitsPerPixel)) + 31) / 32 *
      4;
  // Keeps a line's byte count within int, the type in which VtrGetRow and VtrPutRow return it.
  return bytes > INT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

int VtrBitmapAllocate(struct_VANTRO_Bitmap *bitmap, int32_t width, int32_t height,
                      int32_t bitsPerPixel, int32_t colorOrder, const uint8_t *palette,
                      uint32_t paletteColors, int32_t viewPerspective) {
  return VtrBitmapAllocateOver(bitmap, width, height, bitsPerPixel, colorOrder, palette,
                               paletteColors, viewPerspective, nullptr, 0);
}

int VtrBitmapAllocateOver(struct_VANTRO_Bitmap *bitmap, int32_t width, int32_t height,
                          int32_t bitsPerPixel, int32_t colorOrder, const uint8_t *palette,
                          uint32_t paletteColors, int32_t viewPerspective, uint8_t *buffer,
                          size_t bufferSize) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  Bitmap built;
  const int result = BuildBitmap(&built, width, height, bitsPerPixel, colorOrder, palette,
                                 paletteColors, viewPerspective, buffer, bufferSize);
  // The old content goes only now, after the palette was copied, so palette may point at the
  // bitmap's own entries.
  if (result == VTR_OK)
    ReplaceContent(bitmap, &built);
  return result;
}

// The record itself stays with the caller, initialised and ready for another allocation.
int VtrBitmapFree(struct_VANTRO_Bitmap *bitmap) {
  const int checked = CheckRecord(bitmap);
  if (checked == VTR_OK)
    ReleaseContent(bitmap);
  return checked;
}

int VtrBitmapCopy(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source) {
  return CopyBitmap(target, source, false);
}

int VtrBitmapCopyTopDown(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source) {
  return CopyBitmap(target, source, true);
}
}
