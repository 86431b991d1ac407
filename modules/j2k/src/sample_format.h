// Conversion between a codestream sample value and the byte or word that holds it in a bitmap:
// the value's bits sit from the layout's low bit up; signed values are two's complement there,
// or offset-binary (top valid bit inverted) in bitmaps that carry the signed flag.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitmap_layout.h"

namespace vtj2k {

class SampleFormat {
public:
  SampleFormat(const BitmapLayout &layout, uint32_t depth, bool isSigned)
      : lowBit_(layout.lowBit), mask_(depth >= 32 ? ~0u : (1u << depth) - 1),
        flip_(isSigned && layout.offsetBinary ? 1u << (depth - 1) : 0),
        keep_(isSigned && !layout.offsetBinary ? ~0u : mask_),
        signExtend_(isSigned ? 32 - depth : 0), min_(isSigned ? -(int32_t{1} << (depth - 1)) : 0),
        max_(isSigned ? (int32_t{1} << (depth - 1)) - 1 : static_cast<int32_t>(mask_)) {}

  // The sample value held by a bitmap byte or word.
  int32_t value(uint32_t held) const {
    const uint32_t raw = ((held >> lowBit_) & mask_) ^ flip_;
    return static_cast<int32_t>(raw << signExtend_) >> signExtend_;
  }
  // The byte or word (before truncation to its size) that holds a value; values outside the
  // depth's range are clamped first.
  uint32_t held(int32_t value) const {
    const int32_t v = std::clamp(value, min_, max_);
    return ((static_cast<uint32_t>(v) ^ flip_) & keep_) << lowBit_;
  }

private:
  uint32_t lowBit_;
  uint32_t mask_;
  uint32_t flip_;
  uint32_t keep_;
  uint32_t signExtend_;
  int32_t min_;
  int32_t max_;
};

} // namespace vtj2k
