/*
 * Turns a copy of the caller's bitmap into the pixel layout a frame needs. For a first frame the
 * request decides: it is checked against the compression, the copy is converted, and the
 * description is taken from the converted result. For a later frame the existing description
 * decides, and the copy is resized and converted to match it. Both ways share ToGray, ToPalette
 * and ToColour, which work in place and leave a bitmap alone when it already fits.
 */
#include "imaging/insert/fitted_bitmap.h"

#include <algorithm>
#include <cstring>

#include <vtr/bitmap_ops.h>
#include <vtr/convert.h>
#include <vtr/resize.h>

#include "imaging/decode/bitmap_rows.h"
#include "imaging/set_info_image.h"

namespace vtdic::imaging {
namespace {

bool IsLossy(int32_t compression) { return compression == 3 || compression == 7; }

bool IsGrayCode(int32_t code) {
  return code == VTDIC_PHOTOMETRIC_MONOCHROME1 || code == VTDIC_PHOTOMETRIC_MONOCHROME2;
}

bool ClassifiedGray(const struct_VANTRO_Bitmap &bitmap) {
  int32_t kind = VTR_GRAY_NONE;
  return VtrClassifyGray(&bitmap, &kind) == VTR_OK && kind != VTR_GRAY_NONE;
}

// Gray of `bits` (1, 8, 12 or 16); a bitmap of that depth the kernel calls gray stays as it is.
bool ToGray(struct_VANTRO_Bitmap &bitmap, int32_t bits) {
  // A 1-bit bitmap is accepted whatever its palette. At other depths the classification is needed
  // too, since an 8-bit bitmap may just as well hold colours.
  if (bitmap.bitsPerPixel == bits && (bits == 1 || ClassifiedGray(bitmap)))
    return true;
  if (bits == 1) {
    // Two quads of four bytes each: index 0 is black and index 1 is white.
    static const uint8_t kBlackWhite[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    return VtrChangeBits(&bitmap, &bitmap, 1, VTR_DITHER_DIFFUSE, kBlackWhite, 2) == VTR_OK;
  }
  // 12 and 16-bit samples keep their values whatever their valid bits; the stored frame moves
  // them into place.
  if (bits == 16 && (bitmap.bitsPerPixel == 12 || bitmap.bitsPerPixel == 16))
    return true;
  return VtrConvertToGray(&bitmap, &bitmap, bits) == VTR_OK;
}

bool ToColour(struct_VANTRO_Bitmap &bitmap) {
  return bitmap.bitsPerPixel == 24 ||
         VtrChangeBits(&bitmap, &bitmap, 24, VTR_DITHER_DIFFUSE, nullptr, 0) == VTR_OK;
}

// An 8-bit bitmap onto the given palette quads (its own, when they are the same, is kept so
// that indexes of repeated entries stay as they are).
bool ToPalette(struct_VANTRO_Bitmap &bitmap, const uint8_t *quads, uint32_t colours) {
  // Without quads an 8-bit bitmap with colours of its own will do. With quads the first `colours`
  // entries have to match byte for byte, which is 1024 bytes for 256 colours.
  if (bitmap.bitsPerPixel == 8 && bitmap.colorsUsed > 0 &&
      (!quads || (bitmap.colorsUsed >= colours && bitmap.palette &&
                  std::memcmp(bitmap.palette, quads, 4 * size_t{colours}) == 0)))
    return true;
  const int32_t dither = quads ? VTR_DITHER_DIFFUSE_PALETTE : VTR_DITHER_DIFFUSE;
  return VtrChangeBits(&bitmap, &bitmap, 8, dither, quads, quads ? colours : 0) == VTR_OK;
}

int32_t SourceBits(const struct_VANTRO_Bitmap &source, int32_t bits) {
  const int32_t taken = bits ? bits : source.bitsPerPixel;
  // A 4-bit bitmap sent with bits 0 is treated as 8-bit. An explicit request for 4 bits never gets
  // here, as FitFirstFrame refuses it first.
  return taken == 4 ? 8 : taken;
}

} // namespace

uint16_t FitFirstFrame(VDicomDS &ds, const struct_VANTRO_Bitmap &source, int32_t compression,
                       int32_t photometric, int32_t bits, OwnedBitmap &fitted, _IMAGEINFO &info) {
  if (bits != 0 && bits != 1 && bits != 8 && bits != 12 && bits != 16 && bits != 24)
    return VTDIC_ERR_ARGUMENT;
  const int32_t wanted = SourceBits(source, bits);
  // Replaced before the range check below, so a 1-bit frame is accepted with any photometric code.
  if (wanted == 1)
    photometric = VTDIC_PHOTOMETRIC_MONOCHROME2;
  if (photometric < 0 || photometric > VTDIC_PHOTOMETRIC_RGB)
    return VTDIC_ERR_ARGUMENT;
  // This also refuses a 1-bit bitmap sent with bits 0 and a compression, because `wanted` then
  // comes from the source.
  if (wanted == 1 && compression != 0)
    return VTDIC_ERR_COMPRESSION;
  if (photometric == VTDIC_PHOTOMETRIC_PALETTE_COLOR && IsLossy(compression))
    return VTDIC_ERR_PHOTOMETRIC;
  // Palette colour deeper than 8 bits cannot index a table: lossless JPEG keeps it as RGB.
  if (photometric == VTDIC_PHOTOMETRIC_PALETTE_COLOR && compression == 2 && wanted > 8)
    photometric = VTDIC_PHOTOMETRIC_RGB;
  if (VtrBitmapCopyTopDown(&fitted.Get(), &source) != VTR_OK)
    return VTDIC_ERR_BITMAP;
  struct_VANTRO_Bitmap &bitmap = fitted.Get();
  bool converted;
  if (IsGrayCode(photometric)) {
    // A 24-bit bitmap sent with bits 0 becomes 12-bit gray for compression 3 and 16-bit gray
    // otherwise, while depths of 2 to 8 become 8.
    const int32_t depth = wanted == 1 ? 1 : wanted <= 8 ? 8 : compression == 3 ? 12 : 16;
    converted = ToGray(bitmap, depth);
  } else if (photometric == VTDIC_PHOTOMETRIC_PALETTE_COLOR) {
    converted = ToPalette(bitmap, nullptr, 0);
  } else {
    converted = ToColour(bitmap);
  }
  if (!converted)
    return VTDIC_ERR_BITMAP;
  // Called after the conversion so that the description matches the fitted pixels and not the
  // request. The call is not told the compression, which is therefore entered afterwards.
  SetInfoImage(ds, nullptr, &info, &bitmap, photometric, false, 0);
  info.compression = compression;
  return VTDIC_OK;
}

uint16_t FitLaterFrame(const struct_VANTRO_Bitmap &source, const _IMAGEINFO &info,
                       OwnedBitmap &fitted) {
  const int32_t code = info.photometricCode;
  if (!IsGrayCode(code) && code != VTDIC_PHOTOMETRIC_PALETTE_COLOR && code != VTDIC_PHOTOMETRIC_RGB)
    return VTDIC_ERR_PHOTOMETRIC;
  if (code == VTDIC_PHOTOMETRIC_PALETTE_COLOR && IsLossy(info.compression))
    return VTDIC_ERR_PHOTOMETRIC;
  if (info.planarConfiguration == 1 || info.bitsAllocated == 32)
    return VTDIC_ERR_BITMAP;
  if (VtrBitmapCopyTopDown(&fitted.Get(), &source) != VTR_OK)
    return VTDIC_ERR_BITMAP;
  struct_VANTRO_Bitmap &bitmap = fitted.Get();
  // Resizing comes before the depth change, so that any dithering to 1 bit or to a palette is done
  // on the pixels at their final size.
  if ((bitmap.width != info.columns || bitmap.height != info.rows) &&
      VtrBitmapResize(&bitmap, &bitmap, info.columns, info.rows) != VTR_OK)
    return VTDIC_ERR_BITMAP;
  bool converted;
  if (code == VTDIC_PHOTOMETRIC_PALETTE_COLOR) {
    // An 8-bit index reaches at most 256 entries, and an empty table leaves nothing to map onto.
    if (info.mostEntries < 1 || info.mostEntries > 256)
      return VTDIC_ERR_BITMAP;
    const Palette quads = ColourTablePalette(info);
    converted = ToPalette(bitmap, quads.data(), static_cast<uint32_t>(info.mostEntries));
  } else if (IsGrayCode(code)) {
    converted = ToGray(bitmap, info.bitmapBitsPerPixel);
  } else {
    converted = ToColour(bitmap);
  }
  return converted ? VTDIC_OK : VTDIC_ERR_BITMAP;
}

} // namespace vtdic::imaging
