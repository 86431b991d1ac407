// Readers and writers of every supported pixel format.
#include "pixels.h"

#include "quantize.h"
#include "samples.h"

namespace vtr {
namespace {

// Spreads the indexes evenly over 0 to 255: with 4 bits the divisor is 15, so index 5 gives 5 *
// 255 / 15 = 85 and index 15 gives 255.
uint32_t GrayLevel(uint32_t index, int32_t bits) { return index * 255 / LowMask(bits); }

Color QuadColor(const uint8_t *quad) { return {quad[2], quad[1], quad[0]}; }

Color Gray(uint32_t level) { return {level, level, level}; }

} // namespace

PixelFormat FormatOf(const Bitmap &bitmap) {
  PixelFormat format{};
  format.bits = bitmap.bitsPerPixel;
  format.order = bitmap.colorOrder;
  // With no palette entries the pointer stays null, which IndexColor and WritePixels take as the
  // sign for gray levels.
  if (PaletteColors(bitmap) != 0) {
    format.palette = bitmap.palette;
    format.colors = bitmap.colorsUsed;
  }
  if (IsSampleFormat(bitmap)) {
    SampleBitsOf(bitmap, &format.sample);
    if (LutInUse(bitmap)) {
      format.lut = bitmap.lut;
      format.lutLength = bitmap.lutLength;
    }
  }
  return format;
}

int32_t ComponentBits(const PixelFormat &format, bool display) {
  return display || !IsSampleFormat(format.bits, format.order) ? 8 : format.sample.count;
}

Color IndexColor(const PixelFormat &format, uint32_t index) {
  if (format.palette == nullptr)
    return Gray(GrayLevel(index, format.bits));
  // An index can exceed the stored entries, for example 12 in a 4-bit row with a 10-colour
  // palette, so the bound keeps the read inside the palette.
  return index < format.colors ? QuadColor(format.palette + index * kQuadBytes) : Color{0, 0, 0};
}

void ReadPixels(const PixelFormat &format, const uint8_t *row, int32_t width, bool display,
                Color *out) {
  const bool bgr = format.order == VTR_ORDER_BGR;
  if (IsIndexedDepth(format.bits)) {
    for (int32_t x = 0; x < width; ++x)
      out[x] = IndexColor(format, ReadIndex(row, x, format.bits));
    return;
  }
  if (!IsSampleFormat(format.bits, format.order)) {
    // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is skipped.
    const int32_t step = format.bits / 8;
    for (int32_t x = 0; x < width; ++x, row += step)
      out[x] = bgr ? Color{row[2], row[1], row[0]} : Color{row[0], row[1], row[2]};
    return;
  }
  const uint32_t mask = LowMask(format.sample.count);
  const int32_t outBits = display ? 8 : format.sample.count;
  // The shift moves the sample to bit 0 and the mask strips whatever lies above it. With low 2 and
  // count 10, word 0x0FFC gives 0x3FF, which a display read then scales to 0xFF.
  auto value = [&](const uint8_t *word) { return (ReadWord(word) >> format.sample.low) & mask; };
  auto scale = [&](uint32_t v) { return Rescale(v, format.sample.count, outBits); };
  if (format.bits == 48) {
    for (int32_t x = 0; x < width; ++x, row += 6) {
      const Color c{scale(value(row)), scale(value(row + 2)), scale(value(row + 4))};
      out[x] = bgr ? Color{c.b, c.g, c.r} : c;
    }
    return;
  }
  if (format.bits == 32) {
    for (int32_t x = 0; x < width; ++x, row += 4)
      out[x] = Gray(scale((ReadWord32(row) >> format.sample.low) & mask));
    return;
  }
  for (int32_t x = 0; x < width; ++x, row += 2) {
    const uint32_t v = value(row);
    // Only display reads go through the table. Samples past its end take the last entry, so a
    // table in use must hold at least one.
    if (display && format.lut != nullptr)
      out[x] =
          QuadColor(format.lut + (v < format.lutLength ? v : format.lutLength - 1) * kQuadBytes);
    else
      out[x] = Gray(scale(v));
  }
}

void WritePixels(const PixelFormat &format, const Color *in, int32_t inBits, int32_t width,
                 uint8_t *row, Quantizer *quantizer) {
  const bool bgr = format.order == VTR_ORDER_BGR;
  auto to8 = [&](uint32_t v) { return Rescale(v, inBits, 8); };
  if (IsIndexedDepth(format.bits)) {
    const uint32_t levels = LowMask(format.bits);
    for (int32_t x = 0; x < width; ++x) {
      const Color c{to8(in[x].r), to8(in[x].g), to8(in[x].b)};
      // Adding 127 rounds to the nearest level: for 1 bit, luminance 127 gives 254 / 255 = 0 and
      // 128 gives 255 / 255 = 1. With a palette the quantizer must not be null, and x has to rise
      // because diffusion carries error to the right.
      const uint32_t index =
          format.palette != nullptr ? quantizer->Choose(c, x) : (Luminance(c) * levels + 127) / 255;
      WriteIndex(row, x, format.bits, index);
    }
    return;
  }
  if (!IsSampleFormat(format.bits, format.order)) {
    const int32_t step = format.bits / 8;
    for (int32_t x = 0; x < width; ++x, row += step) {
      const uint8_t r = static_cast<uint8_t>(to8(in[x].r)), g = static_cast<uint8_t>(to8(in[x].g)),
                    b = static_cast<uint8_t>(to8(in[x].b));
      row[0] = bgr ? b : r;
      row[1] = g;
      row[2] = bgr ? r : b;
      if (step == 4)
        row[3] = 0;
    }
    return;
  }
  const uint32_t mask = LowMask(format.sample.count);
  // Bits outside the sample are written as zero. Widening fills with zeros too, so 8-bit 255
  // becomes 1020 in a 10-bit sample, not 1023.
  auto word = [&](uint32_t v) {
    return (Rescale(v, inBits, format.sample.count) & mask) << format.sample.low;
  };
  if (format.bits == 48) {
    for (int32_t x = 0; x < width; ++x, row += 6) {
      WriteWord(row, word(bgr ? in[x].b : in[x].r));
      WriteWord(row + 2, word(in[x].g));
      WriteWord(row + 4, word(bgr ? in[x].r : in[x].b));
    }
    return;
  }
  if (format.bits == 32) {
    for (int32_t x = 0; x < width; ++x, row += 4)
      WriteWord32(row, word(Luminance(in[x])));
    return;
  }
  // Equal components come through Luminance unchanged, since the weights add up to 1000, so gray
  // samples keep their value here.
  for (int32_t x = 0; x < width; ++x, row += 2)
    WriteWord(row, word(Luminance(in[x])));
}

} // namespace vtr
