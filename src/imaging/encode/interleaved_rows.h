// The rows a codec module codes from: the samples of a native frame interleaved pixel by pixel,
// in the module's component order, each row padded to the module's line length.
#ifndef VTDIC_IMAGING_ENCODE_INTERLEAVED_ROWS_H
#define VTDIC_IMAGING_ENCODE_INTERLEAVED_ROWS_H

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image_info.h"

namespace vtdic::imaging {

struct RowShape {
  uint32_t bytesPerLine = 0;  // at least columns x samples x bytes per sample
  bool reversed = false;      // the last sample of a pixel first (BGR for RGB)
  uint32_t wordMask = 0xFFFF; // 16-bit samples: the bits kept
};

// The native frame's samples (8 or 16 bits allocated, either planar configuration) as rows of
// the shape; padding bytes are 0.
std::vector<uint8_t> InterleavedRows(std::span<const uint8_t> native, const _IMAGEINFO &info,
                                     const RowShape &shape);

// The largest 16-bit sample of a native frame.
uint32_t LargestWord(std::span<const uint8_t> native);

} // namespace vtdic::imaging

#endif
