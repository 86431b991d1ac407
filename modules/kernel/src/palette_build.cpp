// Gray level, uniform and exact palettes.
#include "palette_build.h"

#include "block.h"
#include "pixels.h"
#include "samples.h"

#include <algorithm>

namespace vtr {
namespace {

// Spreads a level of levelBits bits over 0 to 255, rounding down. With 3 bits, 3 becomes 765 / 7 =
// 109 and 7 becomes 255. Zero bits would divide by zero, hence the separate case.
uint32_t Level(uint32_t i, int32_t levelBits) {
  return levelBits == 0 ? 0 : i * 255 / LowMask(levelBits);
}

// Red, green and blue levels of index i, with the given bits of each in the index.
void FillUniform(int32_t redBits, int32_t greenBits, int32_t blueBits, uint8_t *quads) {
  const uint32_t entries = 1u << (redBits + greenBits + blueBits);
  for (uint32_t i = 0; i < entries; ++i) {
    // Blue takes the lowest bits, then green, then red. With 3, 3 and 2 bits, index 0xB6 splits
    // into red 5, green 5 and blue 2, giving levels 182, 182 and 170.
    const uint32_t b = i & LowMask(blueBits);
    const uint32_t g = (i >> blueBits) & LowMask(greenBits);
    const uint32_t r = i >> (blueBits + greenBits);
    SetQuad(quads + i * kQuadBytes, Level(r, redBits), Level(g, greenBits), Level(b, blueBits));
  }
}

// The distinct display colours of the source (0xRRGGBB, ascending) while they are at most
// `limit`; *fits tells whether they were, *gray whether every pixel is gray.
int CollectColors(const Bitmap &source, uint32_t limit, uint32_t *colors, uint32_t *count,
                  bool *fits, bool *gray) {
  const PixelFormat format = FormatOf(source);
  Block<Color> line(static_cast<size_t>(source.width));
  if (!line.ok())
    return VTR_ERROR_MEMORY;
  *count = 0;
  *fits = true;
  *gray = true;
  // Scanning goes on after the colours no longer fit, because *gray must hold for the whole image;
  // it ends early once both answers are false.
  for (int32_t row = 0; row < source.height && (*fits || *gray); ++row) {
    ReadPixels(format, RowAt(source, row), source.width, true, line.get());
    for (int32_t x = 0; x < source.width; ++x) {
      const Color &c = line[x];
      *gray = *gray && c.r == c.g && c.g == c.b;
      if (!*fits)
        continue;
      const uint32_t key = c.r << 16 | c.g << 8 | c.b;
      uint32_t *end = colors + *count;
      // The array stays sorted, so a binary search finds either the colour itself or the place
      // where it belongs.
      uint32_t *at = std::lower_bound(colors, end, key);
      if (at != end && *at == key)
        continue;
      // The limit is tested before inserting, so colors needs room for no more than limit entries.
      if (*count == limit) {
        *fits = false;
        continue;
      }
      // Source and destination overlap, so the tail is moved one place up starting from its end.
      std::copy_backward(at, end, end + 1);
      *at = key;
      ++*count;
    }
  }
  return VTR_OK;
}

} // namespace

// Quads are stored blue first, with a zero fourth byte. Values are cut to 8 bits, so callers pass
// levels from 0 to 255.
void SetQuad(uint8_t *quad, uint32_t r, uint32_t g, uint32_t b) {
  quad[0] = static_cast<uint8_t>(b);
  quad[1] = static_cast<uint8_t>(g);
  quad[2] = static_cast<uint8_t>(r);
  quad[3] = 0;
}

// Fills 2 to the power of bits entries: 0 and 255 at 1 bit, steps of 17 at 4 bits, and each index
// as its own level at 8 bits.
void FillGrayLevels(int32_t bits, uint8_t *quads) {
  for (uint32_t i = 0; i < (1u << bits); ++i) {
    const uint32_t level = Level(i, bits);
    SetQuad(quads + i * kQuadBytes, level, level, level);
  }
}

// Needs room in quads for the full capacity of the depth. An exact palette may use fewer entries
// and is ordered by red, then green, then blue; the fallbacks fill the capacity.
int ChoosePalette(const Bitmap &source, int32_t bits, uint8_t *quads, uint32_t *count) {
  const uint32_t capacity = PaletteCapacity(bits);
  uint32_t colors[256];
  bool fits, gray;
  const int collected = CollectColors(source, capacity, colors, count, &fits, &gray);
  if (collected != VTR_OK)
    return collected;
  if (fits) {
    for (uint32_t i = 0; i < *count; ++i)
      SetQuad(quads + i * kQuadBytes, colors[i] >> 16, (colors[i] >> 8) & 0xFF, colors[i] & 0xFF);
    return VTR_OK;
  }
  *count = capacity;
  // Two entries cannot hold separate red, green and blue levels, so 1 bit takes black and white
  // even for a coloured source.
  if (gray || bits == 1)
    FillGrayLevels(bits, quads);
  else if (bits == 8)
    FillUniform(3, 3, 2, quads);
  else
    FillUniform(1, 2, 1, quads);
  // At 8 bits blue gets the smallest share of the index, and at 4 bits green gets two bits against
  // one each for red and blue.
  return VTR_OK;
}

} // namespace vtr
