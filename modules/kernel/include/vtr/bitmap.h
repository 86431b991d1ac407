/* The kernel's bitmap record. Bitmaps cross the library's interface as pointers to it. */
#ifndef VTR_BITMAP_H
#define VTR_BITMAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* flags */
#define VTR_BITMAP_ALLOCATED 0x0001u /* pixels are present */
#define VTR_BITMAP_SIGNED 0x0200u    /* samples are signed */
#define VTR_BITMAP_LUT 0x0800u       /* the lookup table is in use */

/* colorOrder */
#define VTR_ORDER_RGB 0
#define VTR_ORDER_BGR 1
#define VTR_ORDER_GRAY16 2
#define VTR_ORDER_GRAY32 3 /* 32 bits per pixel: one 32-bit gray sample */

/* viewPerspective */
#define VTR_VIEW_TOP_DOWN 1 /* any other value: the first row is the bottom one */

/* kernelFlags: which blocks the kernel allocated (and so releases), and open row access. */
#define VTR_KERNEL_OWNS_PIXELS 0x0001u
#define VTR_KERNEL_OWNS_PALETTE 0x0002u
#define VTR_KERNEL_OWNS_LUT 0x0004u
#define VTR_KERNEL_ROW_ACCESS 0x0008u

/* Pixel layout: rows of bytesPerLine bytes (padded to a multiple of 4); row r starts at
   pixels + r * bytesPerLine, whatever the view perspective. Supported depths:
   - 1, 4 and 8 bits index the palette when colorsUsed is non-zero, otherwise they are gray levels
     spread evenly from black to white (level i of n is i * 255 / (n - 1)); 1 and 4 bits are
     packed from the most significant bit (the leftmost pixel is bit 7, or the high nibble);
   - 12 and 16 bits hold one little-endian 16-bit word per sample (colorOrder VTR_ORDER_GRAY16);
   - 24 and 32 bits hold 3 or 4 bytes per pixel in colorOrder (the fourth byte is written as 0);
   - 32 bits with colorOrder VTR_ORDER_GRAY32 hold one little-endian 32-bit gray sample;
   - 48 bits hold three little-endian 16-bit words per pixel in colorOrder.
   The words of 12, 16, 48 bits and 32-bit gray are samples whose valid bits run from lowBit to
   highBit (-1: from bit 0 to bit 11 for 12 bits, to the word's top bit otherwise); other bits of
   a word belong to nobody (embedded overlays may sit there). Signed samples (VTR_BITMAP_SIGNED) are
   kept offset-binary: the top valid bit is inverted, so that unsigned order is value order. Palette
   and lookup table entries are 4-byte quads: blue, green, red, reserved. The lookup table
   (lutLength quads, in use with VTR_BITMAP_LUT) maps the valid-bit value of a 12 or 16-bit
   sample to its display colour; values past its end take its last entry. */
typedef struct struct_VANTRO_Bitmap {
  uint32_t size; /* must equal VTR_BITMAP_RECORD_SIZE */
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  uint32_t bytesPerLine;
  uint32_t flags;
  uint32_t colorsUsed; /* palette entries */
  uint8_t *palette;
  int32_t viewPerspective; /* 1: first row at the top */
  int32_t colorOrder;
  int32_t xResolution; /* dots per inch */
  int32_t yResolution;
  int32_t lowBit; /* valid sample bits; -1 when unset */
  int32_t highBit;
  uint8_t *lut; /* lookup table quads */
  uint32_t lutLength;
  int32_t minValue;
  int32_t maxValue;
  int32_t displayLowBit;
  int32_t displayHighBit;
  /* Kept by the kernel. */
  uint8_t *pixels;
  uint32_t kernelFlags; /* VTR_KERNEL_... */
  void *overlays;       /* overlay planes attached to the bitmap */
} struct_VANTRO_Bitmap;

#define VTR_BITMAP_RECORD_SIZE ((uint32_t)sizeof(struct_VANTRO_Bitmap))

#ifdef __cplusplus
}
#endif
#endif
