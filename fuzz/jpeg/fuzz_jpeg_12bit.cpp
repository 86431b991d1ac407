// 12-bit DCT streams, sequential or progressive: the module's own DCT decoder.
#include "fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzjpeg::decodeInput(data, size, [](const vtjpeg::FrameHeader &frame) {
    return (frame.marker == vtjpeg::kSof0 || frame.marker == vtjpeg::kSof1 ||
            frame.marker == vtjpeg::kSof2) &&
           frame.precision == 12;
  });
  return 0;
}
