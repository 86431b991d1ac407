// Applying the modality and VOI transformations of the data set to a loaded 16-bit grayscale
// bitmap through the image-processing module.
#ifndef VTDIC_IMAGING_APPLY_LUTS_H
#define VTDIC_IMAGING_APPLY_LUTS_H

#include <cstdint>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// Image load flags these steps read.
constexpr uint32_t kLoadSignedModality = 0x0008; // passed on to the modality step
constexpr uint32_t kLoadAutoRescale = 0x0010;    // rescale to the bitmap's bit range
constexpr uint32_t kLoadScaleWindow = 0x0020;    // with kLoadAutoRescale: the window follows

// Forgets the adjustment of the last automatic rescale (at the start of every frame load).
void ResetRescaleAdjustment(VDicomDS &ds);

// 0; 214 null bitmap or description; 0xFCEB a record size other than the bitmap record's; 215
// a modality entry of the module missing; 13 the module refused the bitmap. When the data set
// has no modality transformation the bitmap's range becomes minimum .. maximum.
uint16_t ApplyModalityLUT(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t recordSize,
                          const _IMAGEINFO *info, int32_t minimum, int32_t maximum,
                          uint32_t flags);
// Window 0, else VOI table 0, else the bitmap's own range as the window; inverted for
// MONOCHROME1. As ApplyModalityLUT, and 9 for a description that is not MONOCHROME1 or 2.
uint16_t ApplyVOILUT(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t recordSize,
                     const _IMAGEINFO *info, uint32_t flags);

// 0 only when asked (check non-zero) and the data set has a rescale of slope 1 with an
// intercept but no windows and no VOI tables, the bitmap's valid bits fill its depth, and the
// rescaled minimum .. maximum needs more bits than the bitmap has: the rescale then does not
// fit the bitmap. 1 otherwise.
unsigned int CanApplyModalityLUT(VDicomDS &ds, const struct_VANTRO_Bitmap *bitmap,
                                 unsigned int check, int32_t minimum, int32_t maximum);

// Sets the bitmap's valid and display bits (bitsStored up to highBit) and range, and unless the
// range is the whole of 2^bitsStored values attaches a gray display table: for more than 256
// entries black up to the minimum, a ramp to the maximum and white after it, otherwise a ramp
// over all entries. 0; 9 maximum below minimum or bits that do not fit a 16-bit sample; 214 null
// bitmap; 2 the table could not be attached.
uint16_t GenerateGrayLUT(struct_VANTRO_Bitmap *bitmap, uint32_t bitsStored, uint32_t highBit,
                         uint32_t minimum, uint32_t maximum);

} // namespace vtdic::imaging

#endif
