// Overlay planes between the data set and a bitmap's kernel overlay planes, as a frame load and
// an image insertion move them.
#ifndef VTDIC_IMAGING_OVERLAYS_H
#define VTDIC_IMAGING_OVERLAYS_H

#include <cstdint>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

// Every overlay with full attributes becomes a kernel plane of the bitmap (embedded ones moved
// out of the samples' unused bits). 0; 214 null bitmap; 213 size not the bitmap record's; 2 a
// kernel failure.
uint16_t LoadOverlaysIntoBitmap(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t size);
// The bitmap's kernel planes replace the data set's overlays. 0; 214 null bitmap; 9 a plane
// that cannot be read.
uint16_t SaveOverlaysFromBitmap(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap);
// Deletes every overlay group 6000 to 601E at the root level.
void DeleteAllOverlays(VDicomDS &ds);

} // namespace vtdic::imaging

#endif
