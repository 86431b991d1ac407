// Coding one native frame as an RLE frame: the value of the one item that holds it.
#ifndef VTDIC_IMAGING_RLE_ENCODE_H
#define VTDIC_IMAGING_RLE_ENCODE_H

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/rle/rle_layout.h"

namespace vtdic {

// native: exactly RleNativeFrameSize(layout) bytes in the layout's planar configuration. item
// receives the header and the segments (an even number of bytes). Each row of each segment is
// coded on its own; runs of three or more equal bytes are replicate runs, and so are pairs,
// unless literals stand on both sides of them, where the pair costs less inside the literal.
// Odd segments end with a 0x00 pad byte. Results: 0; 9 a layout RLE cannot hold or a native
// buffer of another size; 10 a frame whose coding would not fit a 32-bit item length; 2 no
// memory. item is empty after a failure.
uint16_t EncodeRleFrame(std::span<const uint8_t> native, const RleFrameLayout &layout,
                        std::vector<uint8_t> &item);

} // namespace vtdic

#endif
