// One pixel model for every conversion: rows are read into colour components and written back
// in another format. Display formats (1, 4, 8, 24, 32-bit colour) have 8-bit components; sample
// formats (12, 16, 48 bits, 32-bit gray) have the valid bits of their samples, moved to bit 0.
#pragma once

#include "layout.h"

namespace vtr {

class Quantizer;

struct Color {
  uint32_t r, g, b;
};

// Everything a reader or writer needs to know about a row's format.
struct PixelFormat {
  int32_t bits;
  int32_t order;          // colour formats: VTR_ORDER_RGB or VTR_ORDER_BGR
  const uint8_t *palette; // indexed formats: stored entries, null for gray levels
  uint32_t colors;
  ValidBits sample;   // sample formats
  const uint8_t *lut; // sample formats: lookup table in use, or null
  uint32_t lutLength;
};

// The format of a bitmap that passed CheckPixels.
PixelFormat FormatOf(const Bitmap &bitmap);

// Bits of the components a reader yields: 8 for display reads and display formats.
int32_t ComponentBits(const PixelFormat &format, bool display);

inline uint32_t Luminance(const Color &c) {
  return static_cast<uint32_t>((299ull * c.r + 587ull * c.g + 114ull * c.b + 500) / 1000);
}

// The colour an index stands for (black past the stored entries).
Color IndexColor(const PixelFormat &format, uint32_t index);

// Reads `width` pixels. With `display` the components are 8-bit (a lookup table in use gives the
// colour of a sample), otherwise they have ComponentBits(format, false) bits.
void ReadPixels(const PixelFormat &format, const uint8_t *row, int32_t width, bool display,
                Color *out);

// Writes `width` pixels whose components have `inBits` bits. An indexed format with a palette
// chooses entries through the quantizer (fed 8-bit components), one without writes gray levels.
void WritePixels(const PixelFormat &format, const Color *in, int32_t inBits, int32_t width,
                 uint8_t *row, Quantizer *quantizer);

} // namespace vtr
