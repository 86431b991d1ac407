// Arbitrary bytes as an RLE frame of a layout chosen by the first eight bytes (rows and columns
// little-endian 16-bit, samples per pixel, bits allocated code, planar configuration, unused).
// Whatever the decoder accepts must code again into a frame that decodes to the same samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <vtdic/results.h>

#include "imaging/rle/rle_decode.h"
#include "imaging/rle/rle_encode.h"

namespace {

constexpr size_t kLayoutBytes = 8;
constexpr uint64_t kMaxFrame = 1u << 22; // keeps each run fast

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kLayoutBytes)
    return 0;
  static const uint16_t kBits[] = {8, 16, 32, 12};
  vtdic::RleFrameLayout layout;
  layout.rows = data[0] | data[1] << 8;
  layout.columns = data[2] | data[3] << 8;
  layout.samplesPerPixel = data[4] % 5;
  layout.bitsAllocated = kBits[data[5] % 4];
  layout.planarConfiguration = data[6] % 3;
  const uint64_t frameSize = vtdic::RleNativeFrameSize(layout);
  if (frameSize > kMaxFrame)
    return 0;
  const std::span<const uint8_t> item(data + kLayoutBytes, size - kLayoutBytes);
  std::vector<uint8_t> native(static_cast<size_t>(frameSize));
  const uint16_t result = vtdic::DecodeRleFrame(item, layout, native);
  if (frameSize == 0) {
    if (result != VTDIC_ERR_ARGUMENT)
      std::abort();
    return 0;
  }
  if (result != VTDIC_OK) {
    if (result != VTDIC_ERR_FRAME)
      std::abort();
    return 0;
  }
  std::vector<uint8_t> coded;
  std::vector<uint8_t> again(native.size());
  if (vtdic::EncodeRleFrame(native, layout, coded) != VTDIC_OK ||
      vtdic::DecodeRleFrame(coded, layout, again) != VTDIC_OK || again != native)
    std::abort();
  return 0;
}
