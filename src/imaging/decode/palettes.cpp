// Palettes an application builds for its bitmaps: given colours, or gray levels of a depth.
#include <algorithm>
#include <new>

#include <vtdic/dataset.h>

VDICOMPALETTE *VDicomDS::CreateColorPalette(const tagRGBQUAD *colours, uint32_t count) {
  // Null colours are accepted with a count of 0, which gives an empty palette. The result is
  // released with DeletePalette.
  if (count > VTDIC_PALETTE_MAX_COLOURS || (count && !colours))
    return nullptr;
  auto *palette = new (std::nothrow) VDICOMPALETTE{};
  if (!palette)
    return nullptr;
  palette->count = count;
  std::copy(colours, colours + count, palette->entries);
  return palette;
}

VDICOMPALETTE *VDicomDS::CreateGrayPalette(uint32_t bits) {
  if (bits == 0)
    bits = 8;
  if (bits > 8)
    return nullptr;
  const uint32_t levels = 1u << bits;
  tagRGBQUAD grays[VTDIC_PALETTE_MAX_COLOURS] = {};
  for (uint32_t i = 0; i < levels; ++i) {
    // Spreads the levels over 0 to 255 in integer arithmetic: 2 bits give 0, 85, 170 and 255. At
    // least 1 bit is guaranteed here, so the divisor is not zero.
    const auto level = static_cast<uint8_t>(i * 255 / (levels - 1));
    grays[i] = tagRGBQUAD{level, level, level, 0};
  }
  return CreateColorPalette(grays, levels);
}

void VDicomDS::DeletePalette(VDICOMPALETTE *palette) { delete palette; }
