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

} // namespace vtdic::imaging

#endif
