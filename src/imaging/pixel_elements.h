// The pixel data elements of a data set in the order the frame numbers count them.
#ifndef VTDIC_IMAGING_PIXEL_ELEMENTS_H
#define VTDIC_IMAGING_PIXEL_ELEMENTS_H

#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

// The root-level Pixel Data first, then the nested ones (icon images) in pre-order, so that
// frame 0 is never an icon's while the image has one.
std::vector<_DICOMELEMENT *> PixelDataElements(VDicomDS &ds);
// The root-level Pixel Data, or null.
_DICOMELEMENT *RootPixelData(VDicomDS &ds);

} // namespace vtdic::imaging

#endif
