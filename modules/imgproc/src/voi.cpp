// The VOI transformation: a display table of gray levels for every stored value, attached to
// the bitmap; its samples keep their values.
#include <algorithm>
#include <cmath>
#include <vector>

#include <vtmodules/imgproc.h>
#include <vtr/palette.h>

#include "samples.h"
#include "transforms.h"

namespace imgproc {
namespace {

constexpr int kLevels = 255;

// Expects one level per possible stored value, in stored order, which for signed samples runs from
// the most negative value up.
int32_t AttachLevels(struct_VANTRO_Bitmap *bitmap, const std::vector<uint8_t> &levels,
                     int32_t mode) {
  const bool inverse = (static_cast<uint32_t>(mode) & VTIMGPROC_MODE_INVERSE) != 0;
  // Four bytes per entry: three equal ones make the gray, the fourth stays 0.
  std::vector<uint8_t> quads(levels.size() * 4, 0);
  for (size_t i = 0; i < levels.size(); ++i) {
    const uint8_t level = inverse ? static_cast<uint8_t>(kLevels - levels[i]) : levels[i];
    quads[4 * i] = quads[4 * i + 1] = quads[4 * i + 2] = level;
  }
  // Any failure to attach the table is reported as a memory error, since the bitmap was checked
  // before.
  return VtrSetLookupTable(bitmap, quads.data(), static_cast<uint32_t>(levels.size())) == VTR_OK
             ? VTIMGPROC_OK
             : VTIMGPROC_ERROR_MEMORY;
}

// Rounds to the nearest level, halves upward: 0.5 gives 127.5 and so 128.
uint8_t Level(double fraction) {
  return static_cast<uint8_t>(std::floor(std::clamp(fraction, 0.0, 1.0) * kLevels + 0.5));
}

} // namespace

int32_t ApplyLinearVoi(struct_VANTRO_Bitmap *bitmap, double center, double width, int32_t mode) {
  SampleLayout layout;
  if (!LayoutOf(bitmap, &layout))
    return VTIMGPROC_ERROR_BITMAP;
  // An infinite width is let through and gives the fraction 0.5, level 128, for every value.
  if (!std::isfinite(center) || std::isnan(width))
    return VTIMGPROC_ERROR_ARGUMENT;
  std::vector<uint8_t> levels(layout.Domain());
  for (uint32_t stored = 0; stored < levels.size(); ++stored)
    levels[stored] = Level(WindowFraction(layout.Value(stored), center, width));
  return AttachLevels(bitmap, levels, mode);
}

int32_t ApplyVoiTable(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                      int32_t firstMapped, uint32_t bitsPerEntry, int32_t mode) {
  SampleLayout layout;
  if (!LayoutOf(bitmap, &layout))
    return VTIMGPROC_ERROR_BITMAP;
  uint32_t colors = 0;
  // Besides finding the range, this call rejects a null table and bad counts, so the indexing
  // below stays in bounds. It returns at least 2 colors, so the divisor is never 0.
  if (CountColors(table, entries, bitsPerEntry, &colors) != VTIMGPROC_OK)
    return VTIMGPROC_ERROR_ARGUMENT;
  std::vector<uint8_t> levels(layout.Domain());
  for (uint32_t stored = 0; stored < levels.size(); ++stored) {
    const int64_t index = std::clamp<int64_t>(int64_t{layout.Value(stored)} - firstMapped, 0,
                                              int64_t{entries} - 1);
    // Scaling follows the bits the largest entry needs, not the declared depth: a 16-bit table
    // whose largest entry is 3000 is scaled by 4095, so that entry gives level 187.
    levels[stored] = Level(static_cast<double>(table[index]) / (colors - 1));
  }
  return AttachLevels(bitmap, levels, mode);
}

int32_t LinearVoiTable(double center, double width, int32_t firstMapped, uint32_t entries,
                       uint32_t bitsPerEntry, uint16_t *table) {
  if (!table || entries == 0 || entries > 65536 || bitsPerEntry < 1 || bitsPerEntry > 16 ||
      !std::isfinite(center) || std::isnan(width))
    return VTIMGPROC_ERROR_ARGUMENT;
  const double most = static_cast<double>((1u << bitsPerEntry) - 1);
  for (uint32_t i = 0; i < entries; ++i)
    table[i] = static_cast<uint16_t>(
        std::floor(WindowFraction(static_cast<double>(firstMapped) + i, center, width) * most + 0.5));
  return VTIMGPROC_OK;
}

} // namespace imgproc
