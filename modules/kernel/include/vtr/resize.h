/* Resizing with resampling. */
#ifndef VTR_RESIZE_H
#define VTR_RESIZE_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Resamples the source to width x height into target (which may be the source). Each axis is
   resampled on its own, horizontally first:
   - shrinking an axis from n to m pixels averages areas: target pixel j covers the source span
     [j n / m, (j + 1) n / m) and takes the mean of the pixels it covers, weighted by coverage;
   - growing (or keeping) an axis interpolates linearly between pixel centres: target pixel j
     samples source position (j + 0.5) n / m - 0.5, clamped to the first and last pixel.
   The red, green and blue components (gray levels; the valid-bit values of 12, 16 and 48-bit
   samples, other bits dropped; the fourth byte of 32 bits becomes 0) are resampled alike, with
   integer weights: the horizontal pass keeps 8 fraction bits, the result is rounded half up.
   Bitmaps whose values are not levels (palette indexes, and all 1 and 4-bit bitmaps) take the
   nearest pixel instead: source pixel floor((j + 0.5) n / m). Palette, lookup table, valid bits,
   flags and resolutions are kept. Overlay planes no longer fit a new size and are left behind;
   a resize to the same size is a copy. 32-bit gray is refused (convert it to 16 bits first). */
VTR_API int VtrBitmapResize(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source,
                            int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif
#endif
