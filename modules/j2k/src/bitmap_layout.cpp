/*
 * Turns a caller's bitmap record into a BitmapLayout, or an error when its fields disagree. The
 * record's own bits per pixel choose the container size, and the separate bitsPerPixel argument
 * then gives the depth used inside it. Fields are filled in as the checks proceed, so the layout
 * is meaningful only with VTJ2K_OK.
 */
#include "bitmap_layout.h"

#include <vtmodules/j2k.h>

namespace vtj2k {

int describeBitmap(const struct_VANTRO_Bitmap &bitmap, size_t pixelBytes, int32_t bitsPerPixel,
                   BitmapLayout &layout) {
  if (bitmap.size != VTR_BITMAP_RECORD_SIZE) {
    return VTJ2K_ERROR_ARGUMENT;
  }
  if (bitmap.pixels == nullptr) {
    return VTJ2K_ERROR_INCOMPLETE;
  }
  layout = BitmapLayout{};
  switch (bitmap.bitsPerPixel) {
  case 8:
    layout.components = 1, layout.bytesPerSample = 1;
    break;
  case 12:
  case 16:
    layout.components = 1, layout.bytesPerSample = 2;
    break;
  case 24:
    layout.components = 3, layout.bytesPerSample = 1;
    break;
  case 48:
    layout.components = 3, layout.bytesPerSample = 2;
    break;
  default:
    return VTJ2K_ERROR_LAYOUT;
  }
  if (layout.components == 3) {
    if (bitmap.colorOrder == VTR_ORDER_RGB) {
      layout.componentByte[0] = 0, layout.componentByte[1] = 1, layout.componentByte[2] = 2;
    } else if (bitmap.colorOrder == VTR_ORDER_BGR) {
      layout.componentByte[0] = 2, layout.componentByte[1] = 1, layout.componentByte[2] = 0;
    } else {
      return VTJ2K_ERROR_LAYOUT;
    }
    // Positions so far count samples; scaling makes them byte offsets, so 48-bit BGR has red at 4,
    // green at 2, blue at 0.
    for (uint32_t &byte : layout.componentByte) {
      byte *= layout.bytesPerSample;
    }
  }
  if (bitsPerPixel <= 0 || bitsPerPixel % static_cast<int32_t>(layout.components) != 0) {
    return VTJ2K_ERROR_LAYOUT;
  }
  // For example, 36 bits over three components give depth 12, which with low bit 4 exactly fills a
  // 16-bit word.
  layout.depth = static_cast<uint32_t>(bitsPerPixel) / layout.components;
  layout.lowBit = layout.bytesPerSample == 2 && bitmap.lowBit > 0 ? bitmap.lowBit : 0;
  if (layout.lowBit + layout.depth > 8 * layout.bytesPerSample) {
    return VTJ2K_ERROR_LAYOUT;
  }
  if (bitmap.width < 1 || bitmap.height < 1) {
    return VTJ2K_ERROR_LAYOUT;
  }
  layout.width = static_cast<uint32_t>(bitmap.width);
  layout.height = static_cast<uint32_t>(bitmap.height);
  // Both products are formed in 64 bits so that large dimensions cannot wrap and pass. The last
  // row needs its full bytesPerLine too.
  if (uint64_t{bitmap.bytesPerLine} < uint64_t{layout.width} * layout.bytesPerPixel() ||
      uint64_t{bitmap.bytesPerLine} * layout.height > pixelBytes) {
    return VTJ2K_ERROR_LAYOUT;
  }
  layout.pixels = bitmap.pixels;
  layout.bytesPerLine = bitmap.bytesPerLine;
  layout.topDown = bitmap.viewPerspective == VTR_VIEW_TOP_DOWN;
  layout.offsetBinary = (bitmap.flags & VTR_BITMAP_SIGNED) != 0;
  return VTJ2K_OK;
}

} // namespace vtj2k
