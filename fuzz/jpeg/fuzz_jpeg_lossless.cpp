// Lossless streams (SOF3): the module's own predictive decoder.
#include "fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzjpeg::decodeInput(data, size, [](const vtjpeg::FrameHeader &frame) {
    return frame.marker == vtjpeg::kSof3;
  });
  return 0;
}
