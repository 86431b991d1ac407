// Whether a rescale fits a bitmap, and a plain gray display table for a bitmap's value range.
#include <cmath>
#include <vector>

#include <vtr/kernel.h>

#include "imaging/apply_luts.h"
#include "imaging/lut_elements.h"

namespace vtdic::imaging {

// Answers 0 in one case only: slope 1, a nonzero intercept, no window or VOI table, a bitmap using
// its full 12 or 16 bits, and a shifted range that does not fit. Every earlier exit returns 1.
unsigned int CanApplyModalityLUT(VDicomDS &ds, const struct_VANTRO_Bitmap *bitmap,
                                 unsigned int check, int32_t minimum, int32_t maximum) {
  if (!check || !bitmap)
    return 1;
  const Rescale rescale = RescaleOf(ds);
  unsigned int windows = 0, tables = 0;
  ds.GetWindowCount(&windows);
  ds.GetVOILUTCount(&tables);
  if (!rescale.present || rescale.slope != 1 || rescale.intercept == 0 || windows || tables)
    return 1;
  const int32_t depth = bitmap->bitsPerPixel == 12 ? 12 : 16;
  const int32_t low = bitmap->lowBit < 0 ? 0 : bitmap->lowBit;
  const int32_t high = bitmap->highBit < 0 ? depth - 1 : bitmap->highBit;
  if (low != 0 || high != depth - 1)
    return 1;
  // A range reaching below zero must fit the signed depth, otherwise the unsigned one. With 12
  // bits, 0 to 4095 and intercept -1024 give -1024 to 3071; 3071 passes 2047, so the result is 0.
  const double lowest = minimum + rescale.intercept;
  const double highest = maximum + rescale.intercept;
  const bool fits = lowest < 0 ? lowest >= -std::ldexp(1.0, depth - 1) &&
                                     highest <= std::ldexp(1.0, depth - 1) - 1
                               : highest <= std::ldexp(1.0, depth) - 1;
  return fits ? 1 : 0;
}

uint16_t GenerateGrayLUT(struct_VANTRO_Bitmap *bitmap, uint32_t bitsStored, uint32_t highBit,
                         uint32_t minimum, uint32_t maximum) {
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  if (maximum < minimum || bitsStored < 1 || bitsStored > 16 || highBit < bitsStored - 1 ||
      highBit > 15)
    return VTDIC_ERR_ARGUMENT;
  bitmap->lowBit = bitmap->displayLowBit = static_cast<int32_t>(highBit - bitsStored + 1);
  bitmap->highBit = bitmap->displayHighBit = static_cast<int32_t>(highBit);
  bitmap->minValue = static_cast<int32_t>(minimum);
  bitmap->maxValue = static_cast<int32_t>(maximum);
  const uint32_t entries = 1u << bitsStored;
  // A range covering all the codes needs no table; the bit positions and limits above are already
  // set by then.
  if (minimum == 0 && maximum == entries - 1)
    return VTDIC_OK;
  std::vector<uint8_t> quads(size_t{entries} * 4, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t level;
    // Up to 256 entries the ramp ignores minimum and maximum. Larger tables clamp outside them:
    // with 1000 to 3000, entry 2000 becomes 1000 * 255 / 2000 = 127. Equal limits never reach the
    // division, because the two clamps cover every entry.
    if (entries <= 256)
      level = i * 255 / (entries - 1);
    else if (i <= minimum)
      level = 0;
    else if (i >= maximum)
      level = 255;
    else
      level = static_cast<uint32_t>(uint64_t{i - minimum} * 255 / (maximum - minimum));
    quads[4 * i] = quads[4 * i + 1] = quads[4 * i + 2] = static_cast<uint8_t>(level);
  }
  return VtrSetLookupTable(bitmap, quads.data(), entries) == VTR_OK ? VTDIC_OK : VTDIC_ERR_MEMORY;
}

} // namespace vtdic::imaging
