// Record checks and depth defaults.
#include "layout.h"

namespace vtr {

// A negative lowBit or highBit counts as unset: low falls back to 0 and high to the top bit of the
// format's capacity. A 12-bit bitmap with both at -1 gives {0, 12}; lowBit 4 with highBit 11 gives
// {4, 8}. On failure *bits is left unwritten.
bool SampleBitsOf(const Bitmap &bitmap, ValidBits *bits) {
  const int32_t low = bitmap.lowBit < 0 ? 0 : bitmap.lowBit;
  const int32_t high =
      bitmap.highBit < 0 ? SampleCapacity(bitmap.bitsPerPixel) - 1 : bitmap.highBit;
  // 12-bit samples are stored in 16-bit words, so a highBit of 12 to 15 is accepted for them as
  // well.
  const int32_t wordBits = IsGray32(bitmap.bitsPerPixel, bitmap.colorOrder) ? 32 : 16;
  if (high >= wordBits || low > high)
    return false;
  *bits = {low, high - low + 1};
  return true;
}

int CheckRecord(const Bitmap *bitmap) {
  if (bitmap == nullptr)
    return VTR_ERROR_ARGUMENT;
  return bitmap->size == VTR_BITMAP_RECORD_SIZE ? VTR_OK : VTR_ERROR_RECORD_SIZE;
}

// The order matters: the size field is checked before other fields are read, and width, height and
// depth before a line length is worked out from them.
int CheckPixels(const Bitmap *bitmap) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if ((bitmap->flags & VTR_BITMAP_ALLOCATED) == 0 || bitmap->pixels == nullptr)
    return VTR_ERROR_NO_PIXELS;
  if (bitmap->width < 1 || bitmap->height < 1 || !IsSupportedDepth(bitmap->bitsPerPixel))
    return VTR_ERROR_DEPTH;
  const uint32_t needed = VtrBytesPerLine(bitmap->width, bitmap->bitsPerPixel);
  // Longer lines pass as padding; a shorter one would make reads of a row run past its end.
  if (needed == 0 || bitmap->bytesPerLine < needed)
    return VTR_ERROR_DEPTH;
  ValidBits bits;
  if (IsSampleFormat(*bitmap) && !SampleBitsOf(*bitmap, &bits))
    return VTR_ERROR_DEPTH;
  if (IsIndexedDepth(bitmap->bitsPerPixel) &&
      (bitmap->colorsUsed > PaletteCapacity(bitmap->bitsPerPixel) ||
       (bitmap->colorsUsed != 0 && bitmap->palette == nullptr)))
    return VTR_ERROR_DEPTH;
  return VTR_OK;
}

// The target's pixels are not looked at, so it may still be an empty record.
int CheckPair(const Bitmap *target, const Bitmap *source) {
  const int checked = CheckRecord(target);
  return checked == VTR_OK ? CheckPixels(source) : checked;
}

int CheckRowAccess(const Bitmap *bitmap, const void *buffer, int32_t row) {
  const int checked = CheckPixels(bitmap);
  if (checked != VTR_OK)
    return checked;
  if (buffer == nullptr)
    return VTR_ERROR_ARGUMENT;
  return row < 0 || row >= bitmap->height ? VTR_ERROR_RANGE : VTR_OK;
}

} // namespace vtr
