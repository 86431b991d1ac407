// Bitmap rows made from a native frame's stored samples, and the palette the bitmap takes.
#ifndef VTDIC_IMAGING_DECODE_BITMAP_ROWS_H
#define VTDIC_IMAGING_DECODE_BITMAP_ROWS_H

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// Blue, green, red, reserved quads of an 8-bit bitmap's palette.
using Palette = std::array<uint8_t, 256 * 4>;

class BitmapRows {
public:
  // `native` is the frame as DecodeFrameToNative gives it; `converted` says whether its colour
  // samples are already RGB (lossy JPEG decodes YCbCr to RGB).
  BitmapRows(const _IMAGEINFO &info, const std::vector<uint8_t> &native, bool converted);

  // The range of sample values the CMYK conversion scales to 0 .. 255: the stored smallest and
  // largest values when trusted and different, else the values found in the frame; the whole
  // range of bits stored with the keep-pixel-data-intact flag or for a flat frame.
  void FindValueRange(bool trustStored, bool intact);

  // Writes row `row` in the bitmap's format: bytesPerLine bytes of info.bitmapBitsPerPixel.
  void Make(uint32_t row, uint8_t *out) const;

private:
  uint32_t Sample(uint64_t pixel, uint32_t sample) const; // raw word of the sample
  uint32_t Value(uint64_t pixel, uint32_t sample) const;  // masked, shifted, offset-binary
  uint8_t Byte(uint64_t pixel, uint32_t sample) const;    // the value's top 8 bits
  int32_t InRange(uint64_t pixel, uint32_t sample) const; // the value scaled over the range
  void Gray16(uint32_t row, uint8_t *out) const;
  void Colour(uint32_t row, uint8_t *out) const;
  void PaletteColour(uint32_t row, uint8_t *out) const;

  const _IMAGEINFO &m_info;
  const std::vector<uint8_t> &m_native;
  bool m_ybr = false;    // full-range YCbCr to convert
  bool m_422 = false;    // pairs of pixels stored as Y Y Cb Cr
  bool m_packed = false; // 12 bits allocated: a continuous stream of 12-bit samples
  uint32_t m_bytes = 1;  // of an unpacked sample
  uint32_t m_lowBit = 0;
  uint32_t m_mask = 0xFF;
  uint32_t m_sign = 0;               // the top stored bit of a signed sample
  uint32_t m_min32 = 0, m_max32 = 0; // the 32-bit range reduced to 16 bits
  bool m_signed32 = false;
  uint32_t m_minimum = 0, m_maximum = 0xFF; // FindValueRange
};

// The window palette of an 8-bit gray bitmap: the window in stored values, black below it,
// white above, a ramp between (reversed for MONOCHROME1).
Palette WindowPalette(const _IMAGEINFO &info, bool haveWindow, double centre, double width);
// Palette colour tables with at most 256 entries, each scaled from its declared depth.
Palette ColourTablePalette(const _IMAGEINFO &info);

} // namespace vtdic::imaging

#endif
