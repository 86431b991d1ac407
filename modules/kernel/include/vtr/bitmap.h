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

/* Pixel layout: rows of bytesPerLine bytes (padded to a multiple of 4). 1, 4 and 8 bits per
   pixel index the palette when it has entries, otherwise they are gray levels; 12 and 16 bits
   hold one little-endian 16-bit word per sample (colorOrder VTR_ORDER_GRAY16); 24 and 32 bits
   hold 3 or 4 bytes per pixel in colorOrder; 48 bits hold three 16-bit words. Palette and lookup
   table entries are 4-byte quads: blue, green, red, reserved. */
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
  uint32_t kernelFlags; /* whether pixels and palette belong to the kernel */
  void *overlays;       /* overlay planes attached to the bitmap */
} struct_VANTRO_Bitmap;

#define VTR_BITMAP_RECORD_SIZE ((uint32_t)sizeof(struct_VANTRO_Bitmap))

#ifdef __cplusplus
}
#endif
#endif
