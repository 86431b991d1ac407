// 8-bit DCT streams through libjpeg-turbo: baseline, extended and progressive decoding (Huffman
// or arithmetic), baseline coding. Results are VTJPEG_* codes.
#ifndef VTJPEG_TURBO_H
#define VTJPEG_TURBO_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixel_layout.h"

namespace vtjpeg {

// Decodes a stream of one or three 8-bit components, already checked to match the layout, into
// its rows: gray, or BGR after the colour conversion that colour (fltLoadBuffer's colour option, or
// 0 for libjpeg-turbo's own guess) chooses.
int32_t turboDecode(const uint8_t *data, size_t size, const PixelLayout &layout, uint8_t *rows,
                    uint32_t colour);

struct TurboEncodeParams {
  int quality = 75;  // 1 to 100
  bool optimizeHuffman = false;
  int xDensity = 0;  // dots per inch, 0 when unknown
  int yDensity = 0;
};

// Codes 8-bit gray or BGR rows (layouts of 8 or 24 bits per pixel) as a baseline stream; colour in
// the RGB colour space without subsampling.
int32_t turboEncode(const uint8_t *firstRow, ptrdiff_t rowStep, const PixelLayout &layout,
                    const TurboEncodeParams &params, std::vector<uint8_t> &out);

} // namespace vtjpeg
#endif
