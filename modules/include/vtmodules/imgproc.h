/* The image-processing module libREDIR14E.so: its seven entry points, resolved by name, which
   apply lookup tables to 12 and 16-bit grayscale kernel bitmaps. Included by the module and by
   the library's loader, so the two sides cannot disagree on a call. Plain C99.

   Samples: a bitmap's words hold samples in their valid bits lowBit .. highBit (-1: the whole
   word); signed samples (VTR_BITMAP_SIGNED) are offset-binary there, as the kernel keeps them.
   Every transformation is computed once into a table over all values the valid bits can hold
   and then applied in one pass over the samples (or attached as the bitmap's display table). */
#ifndef VTMODULES_IMGPROC_H
#define VTMODULES_IMGPROC_H

#include <stdint.h>

#include <vtr/bitmap.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VTIMGPROC_MODULE_NAME "REDIR14E"

/* Results: 1 success; negative failures. */
#define VTIMGPROC_OK 1
#define VTIMGPROC_ERROR_ARGUMENT (-1) /* null pointer, bad table or window */
#define VTIMGPROC_ERROR_BITMAP (-2)   /* not a 12 or 16-bit grayscale bitmap with pixels */
#define VTIMGPROC_ERROR_MEMORY (-3)

/* Mode bits. */
#define VTIMGPROC_MODE_INVERSE 0x02u /* VOI: MONOCHROME1, the lowest value shows white */
#define VTIMGPROC_MODE_SIGNED 0x08u  /* modality: results below 0 stay signed (else clamp to 0) */

/* Rescale: out = round(sample x slope + intercept), clamped to the 16-bit range (-32768 ..
   32767 for a signed result, 0 .. 65535 otherwise). The bitmap's samples become the results:
   valid bits from 0 to the highest bit the results need, signed when one is below 0 (mode
   VTIMGPROC_MODE_SIGNED), minimum and maximum those of the results. */
typedef int32_t VtApplyLinearModalityLUT(struct_VANTRO_Bitmap *bitmap, double intercept,
                                         double slope, int32_t mode);

/* Table: out = table[clamp(sample - firstMapped, 0, entries - 1)], unsigned, with valid bits
   0 .. bitsPerEntry - 1 (8 or 16). */
typedef int32_t VtApplyModalityLUT(struct_VANTRO_Bitmap *bitmap, const uint16_t *table,
                                   uint32_t entries, int32_t firstMapped, uint32_t bitsPerEntry,
                                   int32_t mode);

/* Window: attaches a display table of 256 gray levels per value (VtrSetLookupTable) computed
   by the linear function of the standard: with c = center - 0.5 and w = width - 1,
   x <= c - w / 2 gives 0, x > c + w / 2 gives 255, else ((x - c) / w + 0.5) x 255, rounded.
   A width below 1 is taken as 1. The samples themselves do not change. */
typedef int32_t VtApplyLinearVOILUT(struct_VANTRO_Bitmap *bitmap, double center, double width,
                                    int32_t mode);

/* VOI table: display level of a sample = table[clamp(sample - firstMapped, 0, entries - 1)]
   scaled from the table's output range (VtCountLUTColors) to 0 .. 255, rounded. */
typedef int32_t VtApplyVOILUT(struct_VANTRO_Bitmap *bitmap, const uint16_t *table,
                              uint32_t entries, int32_t firstMapped, uint32_t bitsPerEntry,
                              int32_t mode);

/* The smallest and largest sample value (signed samples as signed numbers). */
typedef int32_t VtGetMinMaxVal(const struct_VANTRO_Bitmap *bitmap, int32_t *minimum,
                               int32_t *maximum);

/* The linear window as a VOI table: entry i is the window's output for input firstMapped + i,
   on the output range 0 .. 2^bitsPerEntry - 1 (bitsPerEntry 1 to 16). */
typedef int32_t VtGetLinearVOILUT(double center, double width, int32_t firstMapped,
                                  uint32_t entries, uint32_t bitsPerEntry, uint16_t *table);

/* The output range a table spans: 2^b levels, b being the bits its largest entry needs (at
   least 1, at most bitsPerEntry). Tables often declare 16 bits and hold 12. */
typedef int32_t VtCountLUTColors(const uint16_t *table, uint32_t entries, uint32_t bitsPerEntry,
                                 uint32_t *colors);

/* The entry points as the library keeps them; a null pointer is a missing entry. */
typedef struct VtImgProcEntries {
  VtApplyModalityLUT *applyModalityLut;
  VtApplyLinearModalityLUT *applyLinearModalityLut;
  VtApplyVOILUT *applyVoiLut;
  VtApplyLinearVOILUT *applyLinearVoiLut;
  VtGetMinMaxVal *getMinMaxVal;
  VtGetLinearVOILUT *getLinearVoiLut;
  VtCountLUTColors *countLutColors;
} VtImgProcEntries;

#ifdef __cplusplus
}
#endif
#endif
