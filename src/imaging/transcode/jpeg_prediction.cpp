#include "imaging/transcode/jpeg_prediction.h"

namespace vtdic::imaging {
namespace {

constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kLosslessHuffman = 0xC3; // SOF3
constexpr uint8_t kFirstRst = 0xD0, kLastRst = 0xD7;

bool IsFrameHeader(uint8_t marker) {
  // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The position after the entropy-coded data that starts at `at`: at the next marker that is
// neither a stuffed zero nor a restart.
size_t SkipEntropyData(std::span<const uint8_t> s, size_t at) {
  while (at + 1 < s.size()) {
    if (s[at] == 0xFF && s[at + 1] != 0 && !(s[at + 1] >= kFirstRst && s[at + 1] <= kLastRst))
      return at;
    ++at;
  }
  return s.size();
}

} // namespace

bool IsFirstOrderLossless(std::span<const uint8_t> s) {
  if (s.size() < 4 || s[0] != 0xFF || s[1] != kSoi)
    return false;
  bool lossless = false, scans = false;
  size_t at = 2;
  while (at + 1 < s.size()) {
    if (s[at] != 0xFF)
      return false;
    const uint8_t marker = s[at + 1];
    if (marker == 0xFF) { // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == kEoi)
      return lossless && scans;
    if (at + 4 > s.size())
      return false;
    const size_t length = size_t{s[at + 2]} << 8 | s[at + 3];
    if (length < 2 || at + 2 + length > s.size())
      return false;
    const size_t segment = at + 4;
    if (IsFrameHeader(marker)) {
      if (marker != kLosslessHuffman)
        return false;
      lossless = true;
    } else if (marker == kSos) {
      const size_t components = length >= 3 ? s[segment] : 0;
      const size_t fields = segment + 1 + 2 * components; // Ss, Se, Ah/Al follow
      if (!lossless || fields + 3 > at + 2 + length)
        return false;
      if (s[fields] != 1 || (s[fields + 2] & 0x0F) != 0)
        return false;
      scans = true;
      at = SkipEntropyData(s, at + 2 + length);
      continue;
    }
    at += 2 + length;
  }
  return false;
}

} // namespace vtdic::imaging
