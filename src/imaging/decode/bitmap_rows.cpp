/*
 * Turns a decoded native frame into bitmap rows, one row per call, and builds the palettes of
 * 8-bit bitmaps. The constructor works out once how a sample lies in the frame, and for 32-bit
 * gray it also scans the whole frame for its extremes. Make then chooses a row writer, and apart
 * from the one-bit case the writers fetch samples through Sample, with Value, Byte or InRange
 * refining the raw word. FindValueRange affects CMYK rows alone and has to run before their first
 * Make. The object keeps references to the description and the frame, so both must outlive it.
 */
#include "imaging/decode/bitmap_rows.h"

#include <algorithm>
#include <cmath>

#include <vtdic/image.h>

namespace vtdic::imaging {
namespace {

uint8_t Clamp255(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The largest entry a palette table's declared depth allows; a 16-bit table whose entries stay
// below 256 holds 8-bit entries, as writers that declare 16 bits for 8-bit data mean it.
uint32_t TableTop(const std::vector<uint16_t> &data, int32_t bits) {
  // A depth of 12 gives 4095. The search for the largest entry needs a non-empty table, which
  // ColourTable checks before calling.
  if (bits <= 8)
    return 0xFFu;
  if (bits >= 16 && *std::max_element(data.begin(), data.end()) <= 0xFFu)
    return 0xFFu;
  return bits >= 16 ? 0xFFFFu : (1u << bits) - 1;
}

// One colour's table: its entries clamped into it, scaled from the top of its depth.
struct ColourTable {
  // The last index comes from the smaller of the declared count and the entries present, so a
  // short table is never read past its end; with no entries it is -1. The table data is
  // referenced, not copied.
  ColourTable(const std::vector<uint16_t> &data, int32_t entries, int32_t first, int32_t bits)
      : data(data), first(first),
        last(std::min<int64_t>(entries, static_cast<int64_t>(data.size())) - 1),
        top(data.empty() ? 0xFFu : TableTop(data, bits)) {}

  // The entry for the stored value as a byte (rounded); 0 for an empty table.
  uint8_t Byte(uint32_t value) const {
    if (last < 0)
      return 0;
    // Values before the first mapped one take the first entry and values past the end take the
    // last: with first 16, value 10 gives index 0.
    const int64_t index = std::clamp<int64_t>(int64_t{value} - first, 0, last);
    // Adding half the top rounds to nearest: 2048 in a 12-bit table gives (2048 * 255 + 2047) /
    // 4095 = 128. The largest product, 65535 * 255, still fits 32 bits.
    return static_cast<uint8_t>((std::min<uint32_t>(data[index], top) * 255u + top / 2) / top);
  }

  const std::vector<uint16_t> &data;
  int64_t first, last;
  uint32_t top;
};

struct ColourTables {
  explicit ColourTables(const _IMAGEINFO &i)
      : red(i.redData, i.redEntries, i.redFirstValue, i.redBits),
        green(i.greenData, i.greenEntries, i.greenFirstValue, i.greenBits),
        blue(i.blueData, i.blueEntries, i.blueFirstValue, i.blueBits) {}
  // Blue, green, red of the stored value.
  void Put(uint32_t value, uint8_t *out) const {
    out[0] = blue.Byte(value);
    out[1] = green.Byte(value);
    out[2] = red.Byte(value);
  }
  ColourTable red, green, blue;
};

} // namespace

BitmapRows::BitmapRows(const _IMAGEINFO &info, const std::vector<uint8_t> &native, bool converted)
    : m_info(info), m_native(native) {
  m_422 = IsNative422(info);
  m_packed = info.bitsAllocated == 12;
  m_bytes = static_cast<uint32_t>(info.bitsAllocated + 7) / 8;
  const uint32_t stored = static_cast<uint32_t>(info.bitsStored);
  // High bit 15 with 12 bits stored gives 4, the shift that brings the sample down to bit 0.
  m_lowBit = static_cast<uint32_t>(info.highBit - info.bitsStored + 1);
  // Shifting a 32-bit one by 32 is undefined, so full-width samples get their mask directly.
  m_mask = stored >= 32 ? 0xFFFFFFFFu : (1u << stored) - 1;
  m_maximum = m_mask;
  // Flipping this bit turns two's complement into offset binary: for 12 bits, -2048 becomes 0, 0
  // becomes 2048 and 2047 becomes 4095. It stays 0 for unsigned samples, where the flip does
  // nothing.
  if (info.pixelRepresentation == 1)
    m_sign = 1u << (stored - 1);
  m_ybr = !converted && (info.photometricCode == VTDIC_PHOTOMETRIC_YBR_FULL ||
                         info.photometricCode == VTDIC_PHOTOMETRIC_YBR_FULL_422);
  // The scan calls Sample, so the layout fields above must already be set.
  if (info.bitmapBitsPerPixel == 16 && m_bytes == 4) {
    // 32-bit samples are reduced to 16 bits over their range, compared as signed when signed.
    m_signed32 = info.pixelRepresentation == 1;
    const uint64_t samples = uint64_t(info.rows) * uint32_t(info.columns);
    // Inverting the top bit makes unsigned comparison follow signed order: -1 becomes 0x7FFFFFFF,
    // just below 0 at 0x80000000.
    auto key = [&](uint32_t v) { return m_signed32 ? v ^ 0x80000000u : v; };
    uint32_t low = 0xFFFFFFFFu, high = 0;
    for (uint64_t p = 0; p < samples; ++p) {
      const uint32_t v = key(Sample(p, 0));
      low = std::min(low, v);
      high = std::max(high, v);
    }
    m_min32 = low;
    m_max32 = high;
  }
}

uint32_t BitmapRows::Sample(uint64_t pixel, uint32_t sample) const {
  const auto samples = static_cast<uint32_t>(m_info.samplesPerPixel);
  const uint64_t pixels = uint64_t(m_info.rows) * uint32_t(m_info.columns);
  uint64_t at;
  if (m_info.bitsAllocated == 1) // one sample a pixel, a stream least significant bit first
    return m_native[pixel / 8] >> (pixel % 8) & 1u;
  if (m_packed) { // sample n holds bits 12n to 12n + 11 of the little-endian stream
    // Sample 1 starts at bit 12, so it takes the high half of byte 1 and all of byte 2.
    const uint64_t bit =
        12 * (m_info.planarConfiguration == 1 ? sample * pixels + pixel : pixel * samples + sample);
    const uint64_t byte = bit / 8;
    // Past the end of the frame the second byte counts as zero, so the look-ahead never leaves the
    // buffer.
    const uint32_t next = byte + 1 < m_native.size() ? m_native[byte + 1] : 0;
    return ((m_native[byte] | next << 8) >> (bit % 8)) & 0xFFFu;
  }
  if (m_422) {
    const auto columns = static_cast<uint32_t>(m_info.columns);
    const uint64_t y = pixel / columns, x = pixel % columns;
    // An odd row length rounds up to a whole pair, so each row starts on a new one. With 5 columns
    // a row takes 12 samples; pixel 6 (row 1, column 1) has its Y at sample 13 and shares Cb at 14
    // and Cr at 15 with pixel 5.
    const uint64_t pair = (y * ((columns + 1) / 2) + x / 2) * 4;
    at = (pair + (sample == 0 ? x % 2 : sample + 1)) * m_bytes;
  } else {
    at = m_info.planarConfiguration == 1 ? (sample * pixels + pixel) * m_bytes
                                         : (pixel * samples + sample) * m_bytes;
  }
  uint32_t word = 0;
  // Bytes are joined least significant first, whatever the byte order of the machine.
  for (uint32_t b = 0; b < m_bytes; ++b)
    word |= uint32_t{m_native[at + b]} << (8 * b);
  return word;
}

uint32_t BitmapRows::Value(uint64_t pixel, uint32_t sample) const {
  return ((Sample(pixel, sample) >> m_lowBit) & m_mask) ^ m_sign;
}

uint8_t BitmapRows::Byte(uint64_t pixel, uint32_t sample) const {
  const uint32_t value = Value(pixel, sample);
  // Twelve-bit 0xABC gives 0xAB; samples of 8 bits or fewer pass unscaled.
  return static_cast<uint8_t>(m_info.bitsStored > 8 ? value >> (m_info.bitsStored - 8) : value);
}

int32_t BitmapRows::InRange(uint64_t pixel, uint32_t sample) const {
  const uint32_t value = Value(pixel, sample);
  // These two exits also cover every value when the limits are equal, so the division below never
  // meets a zero divisor.
  if (value <= m_minimum)
    return 0;
  if (value >= m_maximum)
    return 255;
  return static_cast<int32_t>((uint64_t{value} - m_minimum) * 255 / (m_maximum - m_minimum));
}

void BitmapRows::FindValueRange(bool trustStored, bool intact) {
  m_minimum = 0;
  m_maximum = m_mask;
  if (intact)
    return;
  const _IMAGEINFO &i = m_info;
  // Moves a stored limit into the offset-binary scale of Value: for signed 12-bit samples -1024
  // becomes 1024.
  auto offset = [&](int32_t stored) {
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{stored} + m_sign, 0, m_mask));
  };
  if (trustStored && i.smallestPresent && i.largestPresent && i.smallestValue != i.largestValue) {
    m_minimum = offset(i.smallestValue);
    m_maximum = offset(i.largestValue);
  } else { // every sample, until the range is the whole mask
    const uint64_t pixels = uint64_t(i.rows) * uint32_t(i.columns);
    const auto samples = static_cast<uint32_t>(i.samplesPerPixel);
    uint32_t low = m_mask, high = 0;
    for (uint64_t p = 0; p < pixels && (low > 0 || high < m_mask); ++p)
      for (uint32_t s = 0; s < samples; ++s) {
        const uint32_t value = Value(p, s);
        low = std::min(low, value);
        high = std::max(high, value);
      }
    if (low < high) { // a flat frame keeps the whole range, so its colour stays
      m_minimum = low;
      m_maximum = high;
    }
  }
}

void BitmapRows::Gray16(uint32_t row, uint8_t *out) const {
  const auto columns = static_cast<uint32_t>(m_info.columns);
  for (uint32_t x = 0; x < columns; ++x) {
    const uint64_t pixel = uint64_t{row} * columns + x;
    uint32_t word;
    if (m_bytes == 4) {
      // The same inversion as in the constructor's scan, because the extremes are kept in inverted
      // form.
      const uint32_t v = m_signed32 ? Sample(pixel, 0) ^ 0x80000000u : Sample(pixel, 0);
      const uint64_t span = uint64_t{m_max32} - m_min32;
      // A flat frame has no span to divide by and becomes 0. Otherwise, with extremes 100 and 300,
      // 200 maps to (100 * 65535 + 100) / 200 = 32768.
      word = span == 0 ? 0
                       : static_cast<uint32_t>(((uint64_t{v} - m_min32) * 65535 + span / 2) / span);
    } else {
      // The stored word as it is, other bits kept (overlays may live there); the sign bit
      // inverted so that unsigned order is value order.
      word = (Sample(pixel, 0) & 0xFFFFu) ^ (m_sign << m_lowBit);
    }
    out[2 * x] = static_cast<uint8_t>(word);
    out[2 * x + 1] = static_cast<uint8_t>(word >> 8);
  }
}

void BitmapRows::Colour(uint32_t row, uint8_t *out) const {
  const auto columns = static_cast<uint32_t>(m_info.columns);
  const bool argb = m_info.photometricCode == VTDIC_PHOTOMETRIC_ARGB;
  const bool cmyk = m_info.photometricCode == VTDIC_PHOTOMETRIC_CMYK;
  for (uint32_t x = 0; x < columns; ++x) {
    const uint64_t pixel = uint64_t{row} * columns + x;
    int32_t r, g, b;
    if (cmyk) {
      // Black is added to each ink and the sum capped at 255 before inversion: ink 200 with black
      // 100 gives 0.
      const int32_t k = InRange(pixel, 3);
      r = 255 - std::min(InRange(pixel, 0) + k, 255);
      g = 255 - std::min(InRange(pixel, 1) + k, 255);
      b = 255 - std::min(InRange(pixel, 2) + k, 255);
    } else {
      // ARGB pixels carry alpha first; it is skipped.
      const uint32_t first = argb ? 1 : 0;
      r = Byte(pixel, first);
      g = Byte(pixel, first + 1);
      b = Byte(pixel, first + 2);
      if (m_ybr) { // full range, as YBR_FULL defines it
        // Chroma is centred on 128, so 128 in both leaves a gray of level y. Results can fall
        // outside a byte, which is why the clamp comes at the end.
        const double y = r, cb = g - 128.0, cr = b - 128.0;
        r = static_cast<int32_t>(std::lround(y + 1.402 * cr));
        g = static_cast<int32_t>(std::lround(y - 0.344136 * cb - 0.714136 * cr));
        b = static_cast<int32_t>(std::lround(y + 1.772 * cb));
      }
    }
    out[3 * x] = Clamp255(b);
    out[3 * x + 1] = Clamp255(g);
    out[3 * x + 2] = Clamp255(r);
  }
}

void BitmapRows::PaletteColour(uint32_t row, uint8_t *out) const {
  const auto columns = static_cast<uint32_t>(m_info.columns);
  const _IMAGEINFO &i = m_info;
  const ColourTables tables(i);
  for (uint32_t x = 0; x < columns; ++x) {
    const uint32_t value = Value(uint64_t{row} * columns + x, 0);
    if (i.bitmapBitsPerPixel == 8) {
      // An 8-bit bitmap stores the index, not the colour; it counts from leastFirstValue exactly
      // as ColourTablePalette numbers its quads. The inner max keeps the upper bound at 0 or more,
      // as clamp requires.
      const int64_t index = std::clamp<int64_t>(int64_t{value} - i.leastFirstValue, 0,
                                                std::max(i.mostEntries, 1) - 1);
      out[x] = static_cast<uint8_t>(index);
      continue;
    }
    tables.Put(value, out + 3 * x);
  }
}

void BitmapRows::Make(uint32_t row, uint8_t *out) const {
  const auto columns = static_cast<uint32_t>(m_info.columns);
  // Tested before the depth, since palette frames also come as 8-bit or 24-bit bitmaps and would
  // otherwise be taken for gray or true colour.
  if (m_info.photometricCode == VTDIC_PHOTOMETRIC_PALETTE_COLOR)
    return PaletteColour(row, out);
  switch (m_info.bitmapBitsPerPixel) {
  case 1: { // a continuous stream, least significant bit first; the bitmap's is most first
    const uint32_t bytes = (columns + 7) / 8;
    // The loop only sets bits, so the row left from the previous call has to be cleared first.
    std::fill(out, out + bytes, 0);
    for (uint32_t x = 0; x < columns; ++x) {
      // Native rows are not padded: with 10 columns, row 1 starts at bit 2 of byte 1.
      const uint64_t bit = uint64_t{row} * columns + x;
      if (m_native[bit / 8] >> (bit % 8) & 1)
        out[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
    return;
  }
  case 8:
    for (uint32_t x = 0; x < columns; ++x)
      out[x] = Byte(uint64_t{row} * columns + x, 0);
    return;
  case 16:
    return Gray16(row, out);
  default:
    return Colour(row, out);
  }
}

Palette WindowPalette(const _IMAGEINFO &info, bool haveWindow, double centre, double width) {
  double low = 0, high = 255;
  if (haveWindow) {
    low = centre - width / 2;
    high = centre + width / 2;
  }
  const int32_t from = static_cast<int32_t>(std::max(low, 0.0));
  int32_t to = static_cast<int32_t>(std::min(high, 255.0));
  int32_t lo = from, hi = to;
  // An empty span, such as a window lying wholly above 255, falls back to the full ramp, which
  // keeps the divisor hi - lo positive.
  if (lo >= hi) {
    lo = 0;
    hi = 255;
  }
  const bool falling = info.photometricCode == VTDIC_PHOTOMETRIC_MONOCHROME1;
  Palette palette{};
  for (int32_t j = 0; j < 256; ++j) {
    // Centre 128 and width 100 give a ramp from 78 to 178, so entry 128 gets 50 * 255 / 100 = 127.
    int32_t level = j < lo ? 0 : j >= hi ? 255 : (j - lo) * 255 / (hi - lo);
    if (falling)
      level = 255 - level;
    palette[4 * j] = palette[4 * j + 1] = palette[4 * j + 2] = static_cast<uint8_t>(level);
  }
  return palette;
}

Palette ColourTablePalette(const _IMAGEINFO &info) {
  Palette palette{};
  const ColourTables tables(info);
  // The palette has room for 256 quads; those beyond the table's entries stay zero.
  for (int32_t j = 0; j < std::min(info.mostEntries, 256); ++j)
    tables.Put(static_cast<uint32_t>(info.leastFirstValue + j), &palette[4 * size_t(j)]);
  return palette;
}

} // namespace vtdic::imaging
