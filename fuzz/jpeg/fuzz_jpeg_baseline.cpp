// 8-bit DCT streams (baseline, extended, progressive, arithmetic): the libjpeg-turbo path with
// its error and warning traps.
#include "fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzjpeg::decodeInput(data, size, [](const vtjpeg::FrameHeader &frame) {
    return frame.precision == 8 && frame.marker != vtjpeg::kSof3;
  });
  return 0;
}
