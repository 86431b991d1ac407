// Feeds arbitrary bytes to the module's info and load requests. The bitmap is made for what
// fltInfo reports (so most inputs reach OpenJPEG's decoder), in a container chosen by the input's
// length: signed flag, bottom-up rows, colour order, and sometimes a depth one bit short, which
// must give a mismatch rather than a decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "entry_points.h"
#include "requests.h"

namespace {

constexpr uint64_t kMaxSamples = 1u << 18; // keeps each input's bitmap and decode small

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> stream(data, data + size);
  VTJ2K_INFO_REQUEST info{};
  info.size = VTJ2K_INFO_REQUEST_SIZE;
  info.fileName = VTJ2K_MEMORY_FILE_NAME;
  info.file = {stream.data(), static_cast<uint32_t>(size), static_cast<uint32_t>(size), 0};
  if (fltInfo(&info) != VTJ2K_OK) {
    return 0;
  }
  const uint32_t components = info.components == 3 ? 3 : 1;
  const uint64_t samples = uint64_t(uint32_t(info.width)) * uint32_t(info.height) * components;
  if (info.width <= 0 || info.height <= 0 || samples > kMaxSamples) {
    return 0;
  }
  const uint32_t depth = uint32_t(info.bitsPerPixel) / uint32_t(info.components);
  const uint32_t wordBits = depth > 8 ? 16 : 8;
  struct_VANTRO_Bitmap bitmap{};
  bitmap.size = VTR_BITMAP_RECORD_SIZE;
  bitmap.width = info.width;
  bitmap.height = info.height;
  bitmap.bitsPerPixel = int32_t(components * wordBits);
  bitmap.bytesPerLine = (uint32_t(info.width) * components * wordBits / 8 + 3) / 4 * 4;
  bitmap.flags = VTR_BITMAP_ALLOCATED | (size & 1 ? VTR_BITMAP_SIGNED : 0);
  bitmap.viewPerspective = size & 2 ? 0 : 1;
  bitmap.colorOrder = size & 4 ? VTR_ORDER_BGR : VTR_ORDER_RGB;
  bitmap.lowBit = bitmap.highBit = -1;
  std::vector<uint8_t> pixels(size_t{bitmap.bytesPerLine} * uint32_t(info.height));
  bitmap.pixels = pixels.data();

  VTJ2K_LOAD_REQUEST load{};
  load.size = VTJ2K_LOAD_REQUEST_SIZE;
  load.fileName = VTJ2K_MEMORY_FILE_NAME;
  load.file = info.file;
  load.bitmap = &bitmap;
  load.pixelBytes = pixels.size();
  const int32_t asked = int32_t(components * (depth > 16 ? 16 : depth));
  load.bitsPerPixel = size % 16 == 8 ? asked - int32_t(components) : asked;
  // One thread: the run stays deterministic, and the sanitizer's records of ended threads do not
  // pile up over millions of decodes. fltLoad differs only in its thread count.
  const int result = vtj2k::runLoad(&load, 1);
  if (result != VTJ2K_OK && result != VTJ2K_ERROR_STREAM && result != VTJ2K_ERROR_MISMATCH &&
      result != VTJ2K_ERROR_LAYOUT && result != VTJ2K_ERROR_MEMORY) {
    std::abort(); // a result the decoder should never give for a well-formed request
  }
  return 0;
}
