// The value range of a bitmap's samples and the output range of a table.
#include <algorithm>

#include <vtmodules/imgproc.h>

#include "samples.h"
#include "transforms.h"

namespace imgproc {

int32_t MinMax(const struct_VANTRO_Bitmap *bitmap, int32_t *minimum, int32_t *maximum) {
  SampleLayout layout;
  if (!LayoutOf(bitmap, &layout))
    return VTIMGPROC_ERROR_BITMAP;
  if (!minimum || !maximum)
    return VTIMGPROC_ERROR_ARGUMENT;
  uint32_t lowest = UINT32_MAX, highest = 0;
  ForEachSample(bitmap->pixels, *bitmap, [&](uint16_t word) {
    const uint32_t stored = layout.Stored(word);
    lowest = std::min(lowest, stored);
    highest = std::max(highest, stored);
  });
  // Offset-binary order is value order, so the stored extremes are the value extremes.
  *minimum = layout.Value(lowest);
  *maximum = layout.Value(highest);
  return VTIMGPROC_OK;
}

int32_t CountColors(const uint16_t *table, uint32_t entries, uint32_t bitsPerEntry,
                    uint32_t *colors) {
  if (!table || !colors || entries == 0 || entries > 65536 || bitsPerEntry < 1 ||
      bitsPerEntry > 16)
    return VTIMGPROC_ERROR_ARGUMENT;
  const uint16_t largest = *std::max_element(table, table + entries);
  uint32_t bits = 1;
  while (bits < bitsPerEntry && (largest >> bits) != 0)
    ++bits;
  *colors = 1u << bits;
  return VTIMGPROC_OK;
}

} // namespace imgproc
