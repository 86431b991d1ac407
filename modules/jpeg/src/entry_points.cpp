// The module's two exported entry points, resolved by name by the library. Declared through the
// shared function types and defined with C linkage beside them, so a definition that strays from
// the header's type is a conflicting declaration and does not compile.
#include <vtmodules/jpeg.h>

#include <cstring>
#include <vector>

#include "codec.h"

#define VTJPEG_EXPORT __attribute__((visibility("default")))

extern "C" {
VTJPEG_EXPORT VtJpegLoadBuffer fltLoadBuffer;
VTJPEG_EXPORT VtJpegSaveBuffer fltSaveBuffer;

int32_t fltLoadBuffer(const uint8_t *data, uint32_t size, uint8_t *pixels, uint32_t reserved1,
                      int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t colour,
                      uint32_t reserved3) {
  if (data == nullptr || size == 0 || pixels == nullptr || reserved1 != 0 || reserved3 != 0 ||
      (colour != 0 && colour != VTJPEG_LOAD_LABELLED_RGB && colour != VTJPEG_LOAD_LABELLED_YBR)) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  return vtjpeg::decodeImage(data, size, pixels, width, height, bitsPerPixel, colour);
}

int32_t fltSaveBuffer(const uint8_t *rows, const VtJpegBitmapHeader *header, uint8_t *output,
                      uint32_t *size, int32_t quality, uint32_t options, int32_t level,
                      uint32_t reserved1, uint32_t reserved2) {
  if (rows == nullptr || header == nullptr || size == nullptr ||
      (output == nullptr && *size != 0) || reserved1 != 0 || reserved2 != 0) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  std::vector<uint8_t> stream;
  int32_t result = vtjpeg::encodeImage(rows, *header, quality, options, stream);
  if (result != VTJPEG_SUCCESS) {
    return result;
  }
  if (stream.size() > 0xFFFFFFFFu) {
    return VTJPEG_FAILED_MEMORY;
  }
  if (stream.size() > *size) {
    *size = static_cast<uint32_t>(stream.size());
    return VTJPEG_FAILED_OUTPUT_SMALL;
  }
  std::memcpy(output, stream.data(), stream.size());
  *size = static_cast<uint32_t>(stream.size());
  return VTJPEG_SUCCESS;
}

} // extern "C"
