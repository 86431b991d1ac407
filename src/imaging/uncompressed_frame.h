// Inserting one uncompressed frame into native pixel data.
#ifndef VTDIC_IMAGING_UNCOMPRESSED_FRAME_H
#define VTDIC_IMAGING_UNCOMPRESSED_FRAME_H

#include <cstdint>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

// Inserts the frame before frame `frame` of the native pixel data element (at the end past the
// last). The buffer holds the frame as stored (the frame size of the description) or as rows
// padded to 32 bits, which are stored without the padding. 1 success; 0 for any other buffer
// length, encapsulated pixel data, a layout that cannot be described or a failed insertion.
unsigned int InsertUncompressedFrame(VDicomDS &ds, _DICOMELEMENT *pixelData, const uint8_t *buffer,
                                     uint32_t length, uint32_t frame);

} // namespace vtdic::imaging

#endif
