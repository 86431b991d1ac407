// Palettes the kernel makes itself: gray levels, uniform colour palettes, and exact palettes of
// the colours a bitmap uses.
#pragma once

#include "layout.h"

namespace vtr {

// A palette quad (blue, green, red, 0) of 8-bit components.
void SetQuad(uint8_t *quad, uint32_t r, uint32_t g, uint32_t b);

// 2^bits gray quads, level i being i * 255 / (2^bits - 1).
void FillGrayLevels(int32_t bits, uint8_t *quads);

// The palette VtrChangeBits uses for an indexed target of `bits` when the caller gives none and
// the source's indexes cannot be kept: quads receives up to 2^bits entries, *count how many.
int ChoosePalette(const Bitmap &source, int32_t bits, uint8_t *quads, uint32_t *count);

} // namespace vtr
