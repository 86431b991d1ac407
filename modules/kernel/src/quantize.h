// Choosing palette entries for colours: nearest entry, optionally with Floyd-Steinberg error
// diffusion (see VtrChangeBits for the exact rules).
#pragma once

#include "block.h"
#include "pixels.h"

namespace vtr {

class Quantizer {
public:
  // palette: `colors` quads (at least 1). Pixels must be fed row by row, left to right.
  Quantizer(const uint8_t *palette, uint32_t colors, bool diffuse, int32_t width);
  bool ok() const;

  // The entry for pixel x of the current row (8-bit components).
  uint32_t Choose(const Color &color, int32_t x);
  // Moves the diffused error on to the next row.
  void EndRow();

private:
  uint32_t Nearest(int32_t r, int32_t g, int32_t b);

  const uint8_t *palette_;
  uint32_t colors_;
  bool diffuse_;
  int32_t width_;
  // Per-component error in sixteenths for this row and the next, one spare slot at each end.
  Block<int32_t> current_;
  Block<int32_t> next_;
  // Recently chosen entries by colour: key 0x1RRGGBB (0: empty) and entry.
  Block<uint32_t> cacheKey_;
  Block<uint32_t> cacheEntry_;
};

} // namespace vtr
