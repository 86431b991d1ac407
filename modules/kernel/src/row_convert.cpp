// Rows handed to and taken from codecs at another depth than the bitmap's.
#include "block.h"
#include "pixels.h"
#include "quantize.h"

#include <algorithm>
#include <optional>

namespace vtr {
namespace {

// The format of a foreign row next to a bitmap (see VtrGetRowConverted), or false when the
// request cannot be served.
bool ForeignFormat(const Bitmap &bitmap, int32_t bits, int32_t order, PixelFormat *format) {
  if (!IsSupportedDepth(bits))
    return false;
  const bool colour = IsColorFormat(bits, order);
  if (colour && order != VTR_ORDER_RGB && order != VTR_ORDER_BGR)
    return false;
  *format = PixelFormat{};
  format->bits = bits;
  format->order = colour || IsGray32(bits, order) ? order : VTR_ORDER_GRAY16;
  format->sample = {0, std::min(ComponentBits(FormatOf(bitmap), false), SampleCapacity(bits))};
  return true;
}

uint32_t ForeignRowBytes(int32_t width, int32_t bits) {
  return static_cast<uint32_t>(
      (static_cast<uint64_t>(width) * static_cast<uint64_t>(StorageBits(bits)) + 7) / 8);
}

// Shared checks of both directions; *bytes receives the foreign row's length.
int CheckTransfer(const Bitmap *bitmap, int32_t row, const void *buffer, uint32_t size,
                  int32_t bits, int32_t order, PixelFormat *foreign, uint32_t *bytes) {
  const int checked = CheckRowAccess(bitmap, buffer, row);
  if (checked != VTR_OK)
    return checked;
  if (!ForeignFormat(*bitmap, bits, order, foreign))
    return VTR_ERROR_DEPTH;
  *bytes = ForeignRowBytes(bitmap->width, bits);
  if (*bytes > INT32_MAX)
    return VTR_ERROR_DEPTH;
  return size < *bytes ? VTR_ERROR_BUFFER : VTR_OK;
}

// One row from `from` to `to`; an indexed target with a palette takes the nearest entries.
int Transfer(const PixelFormat &from, const uint8_t *source, const PixelFormat &to, uint8_t *target,
             int32_t width) {
  Block<Color> line(static_cast<size_t>(width));
  if (!line.ok())
    return VTR_ERROR_MEMORY;
  std::optional<Quantizer> quantizer;
  if (IsIndexedDepth(to.bits) && to.palette != nullptr) {
    quantizer.emplace(to.palette, to.colors, false, width);
    if (!quantizer->ok())
      return VTR_ERROR_MEMORY;
  }
  const bool display = !IsSampleFormat(to.bits, to.order);
  ReadPixels(from, source, width, display, line.get());
  WritePixels(to, line.get(), ComponentBits(from, display), width, target,
              quantizer ? &*quantizer : nullptr);
  return VTR_OK;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrGetRowConverted(const struct_VANTRO_Bitmap *bitmap, int32_t row, uint8_t *buffer,
                       uint32_t size, int32_t bits, int32_t order) {
  PixelFormat foreign;
  uint32_t bytes;
  int status = CheckTransfer(bitmap, row, buffer, size, bits, order, &foreign, &bytes);
  if (status == VTR_OK)
    status = Transfer(FormatOf(*bitmap), RowAt(*bitmap, row), foreign, buffer, bitmap->width);
  return status == VTR_OK ? static_cast<int>(bytes) : status;
}

int VtrPutRowConverted(struct_VANTRO_Bitmap *bitmap, int32_t row, const uint8_t *buffer,
                       uint32_t size, int32_t bits, int32_t order) {
  PixelFormat foreign;
  uint32_t bytes;
  int status = CheckTransfer(bitmap, row, buffer, size, bits, order, &foreign, &bytes);
  if (status == VTR_OK)
    status = Transfer(foreign, buffer, FormatOf(*bitmap), RowAt(*bitmap, row), bitmap->width);
  return status == VTR_OK ? static_cast<int>(bytes) : status;
}
}
