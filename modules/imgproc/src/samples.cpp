/*
 * Checks a bitmap record and derives from it the sample layout that the transformations size their
 * per-value tables by, and computes the window curve they evaluate for each value.
 */
#include "samples.h"

namespace imgproc {

bool LayoutOf(const struct_VANTRO_Bitmap *bitmap, SampleLayout *layout) {
  if (!bitmap || bitmap->size != VTR_BITMAP_RECORD_SIZE || !bitmap->pixels ||
      !(bitmap->flags & VTR_BITMAP_ALLOCATED) ||
      (bitmap->bitsPerPixel != 12 && bitmap->bitsPerPixel != 16) || bitmap->width < 1 ||
      bitmap->height < 1 || bitmap->bytesPerLine < uint64_t{2} * static_cast<uint32_t>(bitmap->width))
    return false;
  // A negative bit number stands for the end of the word: bit 0 below, bit 11 or 15 above.
  const int32_t low = bitmap->lowBit < 0 ? 0 : bitmap->lowBit;
  const int32_t high = bitmap->highBit < 0 ? (bitmap->bitsPerPixel == 12 ? 11 : 15) : bitmap->highBit;
  if (low > high || high > 15)
    return false;
  layout->low = low;
  layout->bits = high - low + 1;
  layout->isSigned = (bitmap->flags & VTR_BITMAP_SIGNED) != 0;
  return true;
}

double WindowFraction(double x, double center, double width) {
  // Written as a negation so that NaN also becomes 1.
  if (!(width >= 1)) // the standard's least width
    width = 1;
  const double middle = center - 0.5;
  const double half = (width - 1) / 2;
  if (x <= middle - half)
    return 0;
  // At width 1 these two tests cover every x, so the division by zero below is never reached.
  if (x > middle + half)
    return 1;
  return (x - middle) / (width - 1) + 0.5;
}

} // namespace imgproc
