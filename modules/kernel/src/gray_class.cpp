// Whether a bitmap shows grayscale, and whether its table is a straight rising or falling ramp.
#include "block.h"
#include "layout.h"

#include <cstdlib>

namespace vtr {
namespace {

// Gray levels of up to 65536 table quads; false when an entry is coloured.
bool GrayLevels(const uint8_t *quads, uint32_t count, uint8_t *levels) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *q = quads + static_cast<size_t>(i) * kQuadBytes;
    if (q[0] != q[1] || q[1] != q[2])
      return false;
    levels[i] = q[0];
  }
  return true;
}

bool Monotonic(const uint8_t *v, uint32_t n, bool rising) {
  for (uint32_t i = 1; i < n; ++i)
    if (rising ? v[i] < v[i - 1] : v[i] > v[i - 1])
      return false;
  return true;
}

// Within 2 levels of the line from (p, v[p]) to (q, v[q]), p the last entry still at v[0] and q
// the first already at v[n - 1].
bool StraightRamp(const uint8_t *v, uint32_t n) {
  uint32_t p = 0;
  while (p + 1 < n && v[p + 1] == v[0])
    ++p;
  uint32_t q = n - 1;
  while (q > 0 && v[q - 1] == v[n - 1])
    --q;
  const int64_t span = static_cast<int64_t>(q) - p;
  const int64_t rise = static_cast<int64_t>(v[n - 1]) - v[0];
  for (uint32_t i = p; i <= q; ++i) {
    const int64_t off =
        (static_cast<int64_t>(v[i]) - v[0]) * span - rise * (static_cast<int64_t>(i) - p);
    if (std::llabs(off) > 2 * span)
      return false;
  }
  return true;
}

int32_t Classify(const uint8_t *quads, uint32_t count, uint8_t *levels) {
  if (!GrayLevels(quads, count, levels))
    return VTR_GRAY_NONE;
  if (count >= 2 && levels[0] < levels[count - 1] && Monotonic(levels, count, true))
    return StraightRamp(levels, count) ? VTR_GRAY_RISING : VTR_GRAY_NONLINEAR;
  if (count >= 2 && levels[0] > levels[count - 1] && Monotonic(levels, count, false))
    return StraightRamp(levels, count) ? VTR_GRAY_FALLING : VTR_GRAY_NONLINEAR;
  return VTR_GRAY_NONLINEAR;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrClassifyGray(const struct_VANTRO_Bitmap *bitmap, int32_t *kind) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if (kind == nullptr)
    return VTR_ERROR_ARGUMENT;
  const int32_t bits = bitmap->bitsPerPixel;
  if (!IsSupportedDepth(bits))
    return VTR_ERROR_DEPTH;
  const uint8_t *table = nullptr;
  uint32_t count = 0;
  if (IsIndexedDepth(bits) && bitmap->colorsUsed != 0) {
    if (bitmap->palette == nullptr || bitmap->colorsUsed > PaletteCapacity(bits))
      return VTR_ERROR_DEPTH;
    table = bitmap->palette;
    count = bitmap->colorsUsed;
  } else if (LutInUse(*bitmap)) {
    if (bitmap->lutLength > 65536)
      return VTR_ERROR_DEPTH;
    table = bitmap->lut;
    count = bitmap->lutLength;
  }
  if (IsColorFormat(*bitmap)) {
    *kind = VTR_GRAY_NONE;
    return VTR_OK;
  }
  if (table == nullptr) {
    *kind = VTR_GRAY_RISING;
    return VTR_OK;
  }
  Block<uint8_t> levels(count);
  if (!levels.ok())
    return VTR_ERROR_MEMORY;
  *kind = Classify(table, count, levels.get());
  return VTR_OK;
}
}
