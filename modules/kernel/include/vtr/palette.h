/* Colour tables of a bitmap: the palette of 1, 4 and 8-bit bitmaps and the lookup table of 12
   and 16-bit ones. Entries are quads: blue, green, red, reserved. */
#ifndef VTR_PALETTE_H
#define VTR_PALETTE_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies entries first .. first + count - 1 of the palette in effect into quads: the stored
   entries when colorsUsed is non-zero (black past colorsUsed), otherwise the gray levels that
   the pixel values stand for. The range must lie within 2^bits entries; depths above 8 have no
   palette and are refused. */
VTR_API int VtrGetPaletteEntries(const struct_VANTRO_Bitmap *bitmap, uint32_t first, uint32_t count,
                                 uint8_t *quads);

/* Stores count quads from entry `first` on. A bitmap without a palette first gets the gray levels
   it showed as an explicit palette of 2^bits entries, so the other entries keep their colour;
   colorsUsed grows to cover the range. */
VTR_API int VtrSetPaletteEntries(struct_VANTRO_Bitmap *bitmap, uint32_t first, uint32_t count,
                                 const uint8_t *quads);

/* Replaces the lookup table of a 12 or 16-bit bitmap by a kernel copy of `length` quads (1 to
   65536) and sets VTR_BITMAP_LUT; a null table with length 0 removes it and clears the flag. */
VTR_API int VtrSetLookupTable(struct_VANTRO_Bitmap *bitmap, const uint8_t *quads, uint32_t length);

#ifdef __cplusplus
}
#endif
#endif
