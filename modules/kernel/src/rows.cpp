// Row access: bounded copies of one row between a bitmap and a caller's buffer.
#include "layout.h"

#include <cstring>

namespace vtr {
namespace {

// The bytes a transfer of `count` bytes of `row` may move, or a negative result.
int TransferBytes(const Bitmap *bitmap, const void *buffer, int32_t row, uint32_t count) {
  const int checked = CheckRowAccess(bitmap, buffer, row);
  if (checked != VTR_OK)
    return checked;
  return static_cast<int>(count < bitmap->bytesPerLine ? count : bitmap->bytesPerLine);
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrBeginRowAccess(struct_VANTRO_Bitmap *bitmap) {
  const int checked = CheckPixels(bitmap);
  if (checked != VTR_OK)
    return checked;
  if ((bitmap->kernelFlags & VTR_KERNEL_ROW_ACCESS) != 0)
    return VTR_ERROR_STATE;
  bitmap->kernelFlags |= VTR_KERNEL_ROW_ACCESS;
  return VTR_OK;
}

int VtrEndRowAccess(struct_VANTRO_Bitmap *bitmap) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if ((bitmap->kernelFlags & VTR_KERNEL_ROW_ACCESS) == 0)
    return VTR_ERROR_STATE;
  bitmap->kernelFlags &= ~VTR_KERNEL_ROW_ACCESS;
  return VTR_OK;
}

int VtrGetRow(const struct_VANTRO_Bitmap *bitmap, uint8_t *buffer, int32_t row, uint32_t count) {
  const int bytes = TransferBytes(bitmap, buffer, row, count);
  if (bytes > 0)
    std::memcpy(buffer, RowAt(*bitmap, row), static_cast<size_t>(bytes));
  return bytes;
}

int VtrPutRow(struct_VANTRO_Bitmap *bitmap, const uint8_t *buffer, int32_t row, uint32_t count) {
  const int bytes = TransferBytes(bitmap, buffer, row, count);
  if (bytes > 0)
    std::memcpy(RowAt(*bitmap, row), buffer, static_cast<size_t>(bytes));
  return bytes;
}
}
