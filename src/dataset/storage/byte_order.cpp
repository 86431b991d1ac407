/*
 * Picks how many bytes of a value reverse together and reverses them in place, even in a buffer
 * that starts mid-unit.
 */
#include "dataset/storage/byte_order.h"

#include <algorithm>

#include "dataset/tree/codes.h"

namespace vtdic {

uint16_t SwapUnitOf(uint16_t vr) {
  if (vr == kVrAT)
    return 2;
  const uint16_t unit = VDicomVR::GetUnitSize(vr);
  return unit <= kMaxSwapUnit ? unit : 1;
}

void SwapUnits(uint8_t *bytes, uint32_t length, uint16_t unit, uint32_t phase) {
  if (unit <= 1)
    return;
  // Unit 4 with phase 3 starts at byte 1.
  uint32_t start = (unit - phase % unit) % unit;
  for (; length >= unit && start <= length - unit; start += unit)
    std::reverse(bytes + start, bytes + start + unit);
}

} // namespace vtdic
