// The decoding path of fltLoadBuffer, driven by one fuzz input: a JPEG stream decoded at the
// size and depth its own frame header gives (so decoding really runs), into rows allocated to
// exactly the size the depth needs, so any write past them is caught.
#ifndef FUZZ_JPEG_DECODE_H
#define FUZZ_JPEG_DECODE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec.h"
#include "markers.h"

namespace fuzzjpeg {

// Frames above this many pixels are skipped: they only measure the fuzzer's memory limit.
constexpr int64_t kMaxPixels = int64_t{1} << 18;

inline int32_t depthFor(const vtjpeg::FrameHeader &frame) {
  bool wide = frame.precision > 8;
  switch (frame.componentCount) {
  case 1: return frame.precision > 12 ? 16 : wide ? 12 : 8;
  case 3: return wide ? 48 : 24;
  case 4: return wide ? 64 : 32;
  default: return 8; // no depth holds two components: the depth check answers
  }
}

// Decodes the input when its frame header passes `takes`, a decoder path's filter; the result,
// or nothing for a skipped input. Also the regression test's way of decoding kept inputs.
template <typename Filter>
std::optional<int32_t> decodeInput(const uint8_t *data, size_t size, Filter takes) {
  vtjpeg::FrameHeader frame;
  if (vtjpeg::readFrameHeader(data, size, frame) != VTJPEG_SUCCESS || !takes(frame) ||
      int64_t{frame.width} * frame.height > kMaxPixels) {
    return std::nullopt;
  }
  const int32_t bitsPerPixel = depthFor(frame);
  const int bytes = bitsPerPixel == 12 || bitsPerPixel == 16 || bitsPerPixel > 32 ? 2 : 1;
  const int components = bitsPerPixel == 24 || bitsPerPixel == 48 ? 3
                         : bitsPerPixel == 32 || bitsPerPixel == 64 ? 4
                                                                   : 1;
  const size_t stride = (static_cast<size_t>(frame.width) * components * bytes + 3) / 4 * 4;
  std::vector<uint8_t> rows(stride * frame.height);
  return vtjpeg::decodeImage(data, size, rows.data(), frame.width, frame.height, bitsPerPixel);
}

} // namespace fuzzjpeg
#endif
