// Where a request's samples sit in the caller's bitmap, worked out once from the record and
// checked against the size of its pixel block, so the codec loops index rows without further
// checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vtr/bitmap.h>

namespace vtj2k {

struct BitmapLayout {
  uint8_t *pixels = nullptr;
  uint32_t bytesPerLine = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = true;
  uint32_t components = 0;               // 1 (gray) or 3 (colour)
  uint32_t bytesPerSample = 0;           // 1 or 2 (little-endian words)
  uint32_t depth = 0;                    // most bits of one sample
  uint32_t lowBit = 0;                   // first valid bit of a word
  bool offsetBinary = false;             // signed samples have their top valid bit inverted
  uint32_t componentByte[3] = {0, 0, 0}; // byte of red, green, blue (or gray) within a pixel

  uint32_t bytesPerPixel() const { return components * bytesPerSample; }
  // Memory row of image row y (the first image row is the top one).
  uint8_t *row(uint32_t y) const {
    return pixels + size_t{topDown ? y : height - 1 - y} * bytesPerLine;
  }
};

// VTJ2K_OK; VTJ2K_ERROR_ARGUMENT when the record's size field is not ours;
// VTJ2K_ERROR_INCOMPLETE without pixels; VTJ2K_ERROR_LAYOUT when the depth, colour order, sample
// bits, row length or pixel block size do not fit together.
int describeBitmap(const struct_VANTRO_Bitmap &bitmap, size_t pixelBytes, int32_t bitsPerPixel,
                   BitmapLayout &layout);

} // namespace vtj2k
