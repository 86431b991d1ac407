// What a gray bitmap's display says about its stored values, written as the data set's rescale
// and window or VOI table.
#ifndef VTDIC_IMAGING_INSERT_GRAY_WINDOW_H
#define VTDIC_IMAGING_INSERT_GRAY_WINDOW_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// Writes the rescale (slope 1, intercept 0). A bitmap the kernel classes as gray (`kind`,
// VTR_GRAY_...) then replaces the windows and VOI tables: a rising or falling ramp becomes
// MONOCHROME2 or MONOCHROME1 with a window over the frame's stored values (none for a frame of
// one value), a non-linear one a VOI table of its palette or lookup table. 0; 5 a write failed;
// the codes of SetWindow and SetVOILUT.
uint16_t WriteGrayWindow(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                         const struct_VANTRO_Bitmap &bitmap, int32_t kind);

} // namespace vtdic::imaging

#endif
