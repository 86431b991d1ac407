/*
 * Rearranges a native frame into the rows a codec module reads. Rows already in the wanted order
 * are copied whole, others sample by sample, and 16-bit words are masked in a separate pass
 * afterwards. The caller must pass a complete frame and a line length that holds a full row of
 * pixels.
 */
#include "imaging/encode/interleaved_rows.h"

#include <algorithm>
#include <cstring>

namespace vtdic::imaging {

std::vector<uint8_t> InterleavedRows(std::span<const uint8_t> native, const _IMAGEINFO &info,
                                     const RowShape &shape) {
  const auto height = static_cast<uint32_t>(info.rows);
  const auto width = static_cast<uint32_t>(info.columns);
  const auto samples = static_cast<uint32_t>(info.samplesPerPixel);
  const uint32_t bytes = info.bitsAllocated > 8 ? 2 : 1;
  const uint64_t plane = uint64_t{height} * width * bytes;
  const bool planar = samples > 1 && info.planarConfiguration == 1;
  std::vector<uint8_t> rows(uint64_t{shape.bytesPerLine} * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t *row = rows.data() + uint64_t{y} * shape.bytesPerLine;
    if (!planar && !shape.reversed) { // already interleaved in this order
      std::memcpy(row, native.data() + uint64_t{y} * width * samples * bytes,
                  uint64_t{width} * samples * bytes);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint64_t pixel = uint64_t{y} * width + x;
      for (uint32_t s = 0; s < samples; ++s) {
        // For a planar RGB frame of 2 x 1 pixels with 8-bit samples, red of pixel 1 is at byte 1;
        // interleaved it is at byte 3. Reversed order writes it to byte 5 of the row.
        const uint64_t from = planar ? s * plane + pixel * bytes : (pixel * samples + s) * bytes;
        const uint32_t to = shape.reversed ? samples - 1 - s : s;
        std::memcpy(row + (uint64_t{x} * samples + to) * bytes, native.data() + from, bytes);
      }
    }
  }
  // Words are put together low byte first, whatever the host's order. Mask 0x0FFF turns 0xF123
  // into 0x0123, and zero padding stays zero.
  if (bytes == 2 && shape.wordMask != 0xFFFF) {
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
      const uint32_t word = (rows[i] | uint32_t{rows[i + 1]} << 8) & shape.wordMask;
      rows[i] = static_cast<uint8_t>(word);
      rows[i + 1] = static_cast<uint8_t>(word >> 8);
    }
  }
  return rows;
}

uint32_t LargestWord(std::span<const uint8_t> native) {
  uint32_t largest = 0;
  // Words count as unsigned; an empty frame gives 0.
  for (size_t i = 0; i + 1 < native.size(); i += 2)
    largest = std::max(largest, native[i] | uint32_t{native[i + 1]} << 8);
  return largest;
}

} // namespace vtdic::imaging
