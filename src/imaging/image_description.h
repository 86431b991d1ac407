// Reading the image description of a pixel data element.
#ifndef VTDIC_IMAGING_IMAGE_DESCRIPTION_H
#define VTDIC_IMAGING_IMAGE_DESCRIPTION_H

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// Fills everything but the frame's location, frame count included. Result codes of
// GetInfoImage; reading changes nothing in the data set.
uint16_t Describe(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info, bool loadPalette);
// Sets the frame element and offset of frame `frame` of a described element; 10 when there is
// no such frame.
uint16_t LocateFrame(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info, uint32_t frame);

} // namespace vtdic::imaging

#endif
