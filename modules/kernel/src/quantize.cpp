// Nearest palette entries and Floyd-Steinberg error diffusion.
#include "quantize.h"

#include <cstring>

namespace vtr {
namespace {

// 16 * 16 * 16 slots, one for each combination of the top four bits of red, green and blue;
// Nearest computes its slot on that basis.
constexpr size_t kCacheSlots = 4096;

size_t ErrorSlots(bool diffuse, int32_t width) {
  return diffuse ? (static_cast<size_t>(width) + 2) * 3 : 0;
}

int32_t Clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

} // namespace

Quantizer::Quantizer(const uint8_t *palette, uint32_t colors, bool diffuse, int32_t width)
    : palette_(palette), colors_(colors), diffuse_(diffuse), width_(width),
      current_(ErrorSlots(diffuse, width)), next_(ErrorSlots(diffuse, width)),
      cacheKey_(kCacheSlots), cacheEntry_(kCacheSlots) {}

bool Quantizer::ok() const {
  return current_.ok() && next_.ok() && cacheKey_.ok() && cacheEntry_.ok();
}

uint32_t Quantizer::Nearest(int32_t r, int32_t g, int32_t b) {
  // Bit 24 keeps the key of black (0x1000000) apart from the 0 of an empty slot. Components must
  // lie in 0 to 255, or they would spill into each other's bits.
  const uint32_t key = 0x1000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
                       static_cast<uint32_t>(b);
  // Colour 0x123456 lands in slot 0x135. Colours that share a slot replace one another, and
  // comparing the full key stops one from getting another's entry.
  const size_t slot = ((static_cast<uint32_t>(r) >> 4) << 8 | (static_cast<uint32_t>(g) >> 4) << 4 |
                       static_cast<uint32_t>(b) >> 4);
  if (cacheKey_[slot] == key)
    return cacheEntry_[slot];
  uint32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (uint32_t i = 0; i < colors_; ++i) {
    const uint8_t *quad = palette_ + i * kQuadBytes;
    const int32_t dr = r - quad[2], dg = g - quad[1], db = b - quad[0];
    const int32_t distance = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lowest index win when entries are equally near.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  cacheKey_[slot] = key;
  cacheEntry_[slot] = best;
  return best;
}

uint32_t Quantizer::Choose(const Color &color, int32_t x) {
  if (!diffuse_)
    return Nearest(static_cast<int32_t>(color.r), static_cast<int32_t>(color.g),
                   static_cast<int32_t>(color.b));
  // The offset of one slot skips the left spare, so the below-left write at x = 0 stays inside the
  // block.
  int32_t *here = current_.get() + (static_cast<size_t>(x) + 1) * 3;
  int32_t *below = next_.get() + (static_cast<size_t>(x) + 1) * 3;
  // Stored error is in sixteenths; adding 8 before the shift rounds it. An error of 10 passes 70
  // to the right, which adds (70 + 8) >> 4 = 4 to the next pixel.
  const int32_t wanted[3] = {Clamp8(static_cast<int32_t>(color.r) + ((here[0] + 8) >> 4)),
                             Clamp8(static_cast<int32_t>(color.g) + ((here[1] + 8) >> 4)),
                             Clamp8(static_cast<int32_t>(color.b) + ((here[2] + 8) >> 4))};
  const uint32_t entry = Nearest(wanted[0], wanted[1], wanted[2]);
  const uint8_t *quad = palette_ + entry * kQuadBytes;
  const int32_t chosen[3] = {quad[2], quad[1], quad[0]};
  for (int c = 0; c < 3; ++c) {
    // The error is taken from the clamped colour, so the excess cut off by clamping is not passed
    // on. The weights 7, 3, 5 and 1 add up to the full 16 sixteenths.
    const int32_t error = wanted[c] - chosen[c];
    here[3 + c] += 7 * error;   // right
    below[-3 + c] += 3 * error; // below left
    below[c] += 5 * error;      // below
    below[3 + c] += error;      // below right
  }
  return entry;
}

void Quantizer::EndRow() {
  if (!diffuse_)
    return;
  const size_t bytes = ErrorSlots(true, width_) * sizeof(int32_t);
  // Must run once after each row: the next row starts from the error collected below this one, and
  // next_ is cleared because Choose only adds to it.
  std::memcpy(current_.get(), next_.get(), bytes);
  std::memset(next_.get(), 0, bytes);
  // The spare slots hold error that left the bitmap: drop it.
  std::memset(current_.get(), 0, 3 * sizeof(int32_t));
  std::memset(current_.get() + (static_cast<size_t>(width_) + 1) * 3, 0, 3 * sizeof(int32_t));
}

} // namespace vtr
