// A frame of stored samples made from a bitmap already fitted to its description: the inverse
// of the bitmap rows a decoded frame gives, so a frame read into a bitmap and inserted again
// keeps its stored values (signed samples included).
#ifndef VTDIC_IMAGING_INSERT_STORED_FRAME_H
#define VTDIC_IMAGING_INSERT_STORED_FRAME_H

#include <cstdint>
#include <vector>

#include <vtdic/image.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// The caller's row callback: called with every bitmap row before it is converted.
struct RowHook {
  VTDIC_INSERT_CALLBACK *callback = nullptr;
  void *user = nullptr;
};

// `bitmap` is top-down, of the description's columns and rows and of its bitmap depth (1, 8,
// 12, 16 or 24 bits). `native` receives FrameSizeOf(info) bytes: little-endian samples of bits
// allocated, interleaved. Gray values move from the bitmap's valid bits to the description's
// (signed ones sign-extended above the high bit, values outside the stored range clamped); a
// 1-bit bitmap whose palette is white then black has its bits inverted, so that black is
// stored as 0. Results: 0; 10 a row that cannot be read; the callback's result when it is not
// 1 (10 for a result outside 1 to 65535).
uint16_t StoredFrameFromBitmap(const _IMAGEINFO &info, struct_VANTRO_Bitmap &bitmap,
                               const RowHook &hook, std::vector<uint8_t> &native);

} // namespace vtdic::imaging

#endif
