/* Depth and colour conversions of bitmaps and rows, and grayscale classification.

   Every conversion reads each pixel as three colour components and writes them in the target's
   format. Components have a number of bits:
   - display formats (1, 4 and 8 bits, 24 and 32-bit colour) have 8-bit components; an indexed
     pixel takes the colour of its palette entry (its gray level without a palette);
   - sample formats (12, 16 and 32-bit gray, 48-bit colour) have the valid bits of their samples,
     moved down to bit 0. A sample bitmap whose lookup table is in use shows the table's colour
     for each value: that colour is what a display format receives.
   A component changes its number of bits by shifting (low bits dropped, or filled with zeros).
   Gray from colour is (299 R + 587 G + 114 B + 500) / 1000 on the source's component scale.
   A sample format made by a conversion takes the source's component bits, capped at what it
   holds (12 for 12 bits, 32 for 32-bit gray, 16 otherwise), so stored values pass unchanged
   whenever they fit; its low bit is 0 and its high bit tells the valid bits. Signed samples stay
   offset-binary and keep their flag between sample formats; display formats are never signed. */
#ifndef VTR_CONVERT_H
#define VTR_CONVERT_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Dithering options of VtrChangeBits. */
#define VTR_DITHER_NONE 0             /* nearest palette colour */
#define VTR_DITHER_DIFFUSE 6          /* Floyd-Steinberg error diffusion */
#define VTR_DITHER_DIFFUSE_PALETTE 20 /* Floyd-Steinberg onto the caller's palette (required) */

/* Gray classification results of VtrClassifyGray. */
#define VTR_GRAY_NONE 0      /* not a grayscale bitmap */
#define VTR_GRAY_RISING 1    /* black to white along a straight ramp */
#define VTR_GRAY_FALLING 2   /* white to black along a straight ramp */
#define VTR_GRAY_NONLINEAR 3 /* gray, but not a straight ramp */

/* Grayscale of 8, 12 or 16 bits into target (which may be the source). 8 bits: gray levels
   without a palette. 12 and 16 bits: samples (see above); when their values are those of the
   source the lookup table and value range are kept, otherwise they are dropped. */
VTR_API int VtrConvertToGray(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source,
                             int32_t bits);

/* Changes the depth to bits (1, 4, 8, 12, 16, 24, 32 or 48) into target (which may be the source).
   12 and 16 bits are grayscale as in VtrConvertToGray. 24, 32 and 48 bits are colour (32 bits
   with a fourth byte): they keep the colour order of a colour source and are BGR otherwise.
   1, 4 and 8 bits are indexed:
   - with a palette (1 to 2^bits quads) every pixel takes the nearest entry (least squared
     distance of the 8-bit components, the lowest index on a tie), and the palette is the result's;
   - without one, an indexed source of at most that depth keeps its indexes and colours (its gray
     levels become an explicit palette when the depth grows); any other source whose distinct
     colours fit gets exactly those colours, in ascending 0xRRGGBB order;
     otherwise a gray source gets 2^bits evenly spread gray levels and a colour source a uniform
     palette (8 bits: 8 red x 8 green x 4 blue levels, index r << 5 | g << 2 | b; 4 bits: 2 x 4 x 2,
     index r << 3 | g << 1 | b; 1 bit: black and white), each level i of n being i * 255 / (n - 1).
   dither: VTR_DITHER_NONE, VTR_DITHER_DIFFUSE, or VTR_DITHER_DIFFUSE_PALETTE (needs a palette);
   it only matters for indexed targets. Error diffusion runs over the rows in memory order, left to
   right: a pixel's wanted colour is its own plus the error diffused to it (kept per component in
   sixteenths, added as (e + 8) >> 4) clamped to 0 .. 255; the error wanted - chosen entry goes
   7/16 to the right, 3/16 below left, 5/16 below and 1/16 below right; error that leaves the
   bitmap is dropped. */
VTR_API int VtrChangeBits(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source,
                          int32_t bits, int32_t dither, const uint8_t *palette, uint32_t colors);

/* Classifies the bitmap as grayscale into *kind (VTR_GRAY_...). The table looked at is the palette
   of a 1, 4 or 8-bit bitmap (its colorsUsed entries; none means gray levels: rising) or the lookup
   table in use of a 12 or 16-bit one (none, and 32-bit gray: rising); colour is not gray.
   A table with an entry whose components differ is not gray. A gray table v[0 .. n-1] is rising
   when it never falls and v[0] < v[n-1], falling when it never rises and v[0] > v[n-1], and then a
   straight ramp when, with p the last entry still at v[0] and q the first already at v[n-1], every
   entry from p to q lies within 2 levels of the line from (p, v[0]) to (q, v[n-1]); any other gray
   table (also a constant one, or a single entry) is non-linear. */
VTR_API int VtrClassifyGray(const struct_VANTRO_Bitmap *bitmap, int32_t *kind);

/* Row conversion for codecs that work at another depth. A foreign row holds width pixels of
   `bits` (1, 4, 8, 12, 16, 24, 32 or 48) without padding: (width x bits + 7) / 8 bytes, 12 bits
   taking a 16-bit word each. Its 1, 4 and 8-bit pixels are gray levels (no palette); its 12, 16
   and 32-bit gray (order VTR_ORDER_GRAY32) samples have the bitmap's component bits capped at
   what they hold, from bit 0; 24, 32 and 48 bits are otherwise colour in `order` (VTR_ORDER_RGB
   or VTR_ORDER_BGR). Pixels put into an indexed bitmap with a palette take the nearest entry; no
   dithering. Get returns the bytes written into buffer, Put the bytes read; a buffer of fewer
   bytes than the row needs is refused. */
VTR_API int VtrGetRowConverted(const struct_VANTRO_Bitmap *bitmap, int32_t row, uint8_t *buffer,
                               uint32_t size, int32_t bits, int32_t order);
VTR_API int VtrPutRowConverted(struct_VANTRO_Bitmap *bitmap, int32_t row, const uint8_t *buffer,
                               uint32_t size, int32_t bits, int32_t order);

#ifdef __cplusplus
}
#endif
#endif
