// Frames of one bit per pixel. They follow each other in one bit stream without padding, as
// rows do inside a frame: frame k starts at bit k x rows x columns. When a frame's bit count is
// a multiple of 8 every frame is whole bytes and the byte-wise frame code serves it; otherwise
// neighbouring frames share a byte and these functions move the bits.
#ifndef VTDIC_IMAGING_BIT_FRAMES_H
#define VTDIC_IMAGING_BIT_FRAMES_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// The bits one frame takes in the value (8 x FrameSizeOf for layouts of whole bytes).
uint64_t FrameBitsOf(const _IMAGEINFO &info);
// Whether frames of the layout start inside a byte: one bit a pixel, rows x columns not a
// multiple of 8.
bool FramesShareBytes(const _IMAGEINFO &info);

// Copies count bits from bit `from` of source to bit `to` of target, least significant bit
// first; the other bits of target stay.
void CopyBits(const uint8_t *source, uint64_t from, uint8_t *target, uint64_t to, uint64_t count);

// Replaces frames at .. at + removed - 1 of the native value of `frames` frames of `bits` bits
// each by `inserted` (null for none; the frame from bit 0). Only the bytes from the one holding
// the first changed bit onward are written again, in place where they are the data set's own,
// so appending costs one frame. False when a read or write failed (the value may then be
// partly rewritten) or nothing would be left (deleting every frame removes the element).
bool SpliceBitFrames(VDicomDS &ds, _DICOMELEMENT *pixelData, uint64_t bits, uint32_t frames,
                     uint32_t at, uint32_t removed, const uint8_t *inserted);

} // namespace vtdic::imaging

#endif
