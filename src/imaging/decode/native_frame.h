// One frame of pixel data as the bytes a native frame of the same layout holds, whatever its
// compression: bitmaps are made from these samples, and a change of transfer syntax codes them
// again, so a lossless change is exact by construction.
#ifndef VTDIC_IMAGING_DECODE_NATIVE_FRAME_H
#define VTDIC_IMAGING_DECODE_NATIVE_FRAME_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// Fills `native` with frame `frame` of the pixel data element: FrameSizeOf(info) bytes, little
// endian samples of bits allocated, in the element's planar configuration. Signed samples of a
// decoded frame carry their sign into the bits above the high bit. Lossy JPEG colour arrives as
// RGB. `info` is the element's description (Describe). Results: 0; 4 compressed data that cannot
// be read; 5 a native frame that cannot be read; 8 a layout the codec does not decode into;
// 10 no such frame, an empty or damaged one, or a decoder failure; 11 a compression with no
// codec (JPEG-LS, unknown); 15 a JPEG stream whose components or precision do not fit the
// layout; 231 and 232 the JPEG or JPEG 2000 module missing; 1 an MPEG-2 frame (not decoded).
uint16_t DecodeFrameToNative(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                             uint32_t frame, std::vector<uint8_t> &native);

} // namespace vtdic::imaging

#endif
