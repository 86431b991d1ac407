// The image description of a bitmap, and the pixel attributes written from it.
#ifndef VTDIC_IMAGING_SET_INFO_IMAGE_H
#define VTDIC_IMAGING_SET_INFO_IMAGE_H

#include <cstdint>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// With this flag the value range, window and palette are not written.
constexpr uint32_t kInfoLayoutOnly = 0x20000000;

// Derives the description from the bitmap; when write is true, also writes the Image Pixel
// attributes beside the element (the root level for null), and the palette or the value range
// and a window of it. 0; 214 null bitmap or description.
uint16_t SetInfoImage(VDicomDS &ds, _DICOMELEMENT *element, _IMAGEINFO *info,
                      const struct_VANTRO_Bitmap *bitmap, int32_t photometricCode, bool write,
                      uint32_t flags);

} // namespace vtdic::imaging

#endif
