/* Life cycle of a bitmap record: initialise, allocate pixels, copy, turn, release.
   A record must be initialised once (VtrBitmapInit) before any other call; every other call
   refuses a record whose size field is not VTR_BITMAP_RECORD_SIZE. Operations that fill a target
   record build the result aside and replace the target's content only on success, so the target
   may be the source itself and keeps its old content when they fail. */
#ifndef VTR_BITMAP_OPS_H
#define VTR_BITMAP_OPS_H

#include <stddef.h>
#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Largest pixel block of one bitmap, in bytes (bytesPerLine x height). */
#define VTR_BITMAP_MAX_BYTES 0xFFFFFFFFu

/* Fills the record as an empty bitmap: size set, no pixels, view perspective top-down, colour
   order RGB, valid and display bits unset (-1), everything else 0. Whatever the record held before
   is not released: call VtrBitmapFree first on a record that holds pixels. */
VTR_API int VtrBitmapInit(struct_VANTRO_Bitmap *bitmap);

/* Bytes of one row for a width and depth (rows padded to 4 bytes; a 12-bit sample takes a 16-bit
   word); 0 for an unsupported depth, a
   width below 1, or a row longer than INT32_MAX bytes. */
VTR_API uint32_t VtrBytesPerLine(int32_t width, int32_t bitsPerPixel);

/* Releases what the bitmap holds, then gives it zeroed pixels from kernel memory (the first
   allocator family). bitsPerPixel: 1, 4, 8, 12, 16, 24, 32 or 48. colorOrder: VTR_ORDER_...; it is
   always VTR_ORDER_GRAY16 for 12 and 16 bits, GRAY16 is refused for 24, 32 and 48 bits, and
   GRAY32 (32-bit gray samples) is only for 32 bits.
   palette: paletteColors quads (at most 2^bits, only for 1, 4 and 8 bits; null with 0 for gray
   levels); the kernel keeps its own copy in a block of 2^bits entries. Width, height at least 1;
   the pixel block at most VTR_BITMAP_MAX_BYTES. */
VTR_API int VtrBitmapAllocate(struct_VANTRO_Bitmap *bitmap, int32_t width, int32_t height,
                              int32_t bitsPerPixel, int32_t colorOrder, const uint8_t *palette,
                              uint32_t paletteColors, int32_t viewPerspective);

/* As VtrBitmapAllocate, over the caller's buffer of bufferSize bytes (at least bytesPerLine x
   height; its content is kept). The kernel never frees that buffer; it must outlive the bitmap. */
VTR_API int VtrBitmapAllocateOver(struct_VANTRO_Bitmap *bitmap, int32_t width, int32_t height,
                                  int32_t bitsPerPixel, int32_t colorOrder, const uint8_t *palette,
                                  uint32_t paletteColors, int32_t viewPerspective, uint8_t *buffer,
                                  size_t bufferSize);

/* Releases the blocks the kernel allocated for the bitmap (pixels, palette, lookup table,
   overlay planes) and initialises the record again. */
VTR_API int VtrBitmapFree(struct_VANTRO_Bitmap *bitmap);

/* Deep copy: pixels, palette, lookup table and overlay planes in kernel memory, every field
   kept. A source without pixels gives a target without pixels. */
VTR_API int VtrBitmapCopy(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source);

/* Copy whose rows run top-down (view perspective 1): a bottom-up source has its rows reversed;
   a top-down one is copied as it is. Overlay planes are kept in display order, so they follow. */
VTR_API int VtrBitmapCopyTopDown(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source);

#ifdef __cplusplus
}
#endif
#endif
