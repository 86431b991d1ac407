// Decoding one RLE frame into the bytes a native frame of the same layout holds.
#ifndef VTDIC_IMAGING_RLE_DECODE_H
#define VTDIC_IMAGING_RLE_DECODE_H

#include <cstdint>
#include <span>

#include "imaging/rle/rle_layout.h"

namespace vtdic {

// item: the frame's bytes (the value of its one item, or its fragments laid end to end).
// native: exactly RleNativeFrameSize(layout) bytes, filled in the layout's planar
// configuration. Results: 0; 9 a layout RLE cannot hold or a native buffer of another size;
// 10 a damaged frame: a header that does not fit the item or the layout (segment count other
// than samples x bytes per sample, first offset not 64, offsets decreasing or past the item) or
// a segment that ends before its plane is full. Bytes after a full plane (the even padding) are
// ignored, and a run reaching past the plane is cut at its end. On failure native holds no
// usable frame.
uint16_t DecodeRleFrame(std::span<const uint8_t> item, const RleFrameLayout &layout,
                        std::span<uint8_t> native);

} // namespace vtdic

#endif
