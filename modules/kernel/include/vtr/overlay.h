/* Overlay planes kept inside a bitmap: up to 16 one-bit planes, each with its attributes and its
   own image of rows x columns pixels. A plane's image is top-down and sits over the bitmap's
   display (top-down) pixels with its first pixel at (originRow, originColumn). */
#ifndef VTR_OVERLAY_H
#define VTR_OVERLAY_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VTR_OVERLAY_MAX_PLANES 16u

/* flags */
#define VTR_OVERLAY_EMBEDDED 0x4u /* the plane lives in bit bitPosition of the image's samples */

/* Attributes of one plane, the same byte layout as the library's overlay attributes record
   (packed, no padding). The kernel reads origin, flags, bit position, rows and columns; it keeps
   the other fields for the caller. */
#pragma pack(push, 1)
typedef struct struct_VANTRO_OverlayAttributes {
  uint32_t size;        /* must equal VTR_OVERLAY_RECORD_SIZE */
  int32_t originColumn; /* 0-based */
  int32_t originRow;
  uint32_t color;
  uint32_t flags;
  uint16_t bitPosition;
  uint16_t rows;
  uint16_t columns;
  char type[17];
  uint16_t bitsAllocated;
  char description[65];
  char subtype[65];
  char label[65];
  int32_t roiArea;
  double roiMean;
  double roiStandardDeviation;
  int32_t numberOfFrames;
  uint16_t imageFrameOrigin;
  char activationLayer[17];
} struct_VANTRO_OverlayAttributes;
#pragma pack(pop)

#define VTR_OVERLAY_RECORD_SIZE ((uint32_t)sizeof(struct_VANTRO_OverlayAttributes))

/* Directions of VtrMoveOverlayBits. */
#define VTR_OVERLAY_IMAGE_TO_PLANE                                                                 \
  1 /* take bit bitPosition of each covered sample, clear it there */
#define VTR_OVERLAY_PLANE_TO_IMAGE 2 /* write the plane's pixels into bit bitPosition */

VTR_API int VtrGetOverlayCount(const struct_VANTRO_Bitmap *bitmap, uint32_t *count);

/* Copies plane `index`'s attributes into the record (whose size field must be set). */
VTR_API int VtrGetOverlayAttributes(const struct_VANTRO_Bitmap *bitmap, uint32_t index,
                                    struct_VANTRO_OverlayAttributes *attributes);

/* Declares plane `index`: an index below the count replaces that plane's attributes, the index
   equal to the count adds a plane (at most VTR_OVERLAY_MAX_PLANES). rows and columns at least 1.
   A plane keeps its image while rows and columns stay the same; otherwise its image starts
   cleared. */
VTR_API int VtrSetOverlayAttributes(struct_VANTRO_Bitmap *bitmap, uint32_t index,
                                    const struct_VANTRO_OverlayAttributes *attributes);

/* Replaces the content of the initialised record `image` with a copy of the plane's image: a
   1-bit top-down bitmap of columns x rows, palette black then white, a set bit marking an
   overlay pixel. */
VTR_API int VtrGetOverlayImage(const struct_VANTRO_Bitmap *bitmap, uint32_t index,
                               struct_VANTRO_Bitmap *image);

/* Stores a 1-bit bitmap of exactly columns x rows as the plane's image (a bottom-up image is
   turned); its bits are taken as they are. */
VTR_API int VtrSetOverlayImage(struct_VANTRO_Bitmap *bitmap, uint32_t index,
                               const struct_VANTRO_Bitmap *image);

/* Moves bits between the plane and bit bitPosition of the samples it covers (8, 12 and 16-bit
   bitmaps; the bit position must lie inside the sample). Plane pixels outside the bitmap stay
   clear (image to plane) or are ignored (plane to image). */
VTR_API int VtrMoveOverlayBits(struct_VANTRO_Bitmap *bitmap, uint32_t index, int32_t direction);

#ifdef __cplusplus
}
#endif
#endif
