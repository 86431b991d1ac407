// The bitmap an insertion codes: a copy of the caller's, turned top-down and brought to the
// size and depth of the frame's description. The caller's bitmap is never changed.
#ifndef VTDIC_IMAGING_INSERT_FITTED_BITMAP_H
#define VTDIC_IMAGING_INSERT_FITTED_BITMAP_H

#include <cstdint>

#include <vtdic/dataset.h>
#include <vtdic/image.h>
#include <vtr/bitmap_ops.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// A kernel bitmap released with its holder.
class OwnedBitmap {
public:
  OwnedBitmap() { VtrBitmapInit(&m_bitmap); }
  ~OwnedBitmap() { VtrBitmapFree(&m_bitmap); }
  OwnedBitmap(const OwnedBitmap &) = delete;
  OwnedBitmap &operator=(const OwnedBitmap &) = delete;
  struct_VANTRO_Bitmap &Get() { return m_bitmap; }

private:
  struct_VANTRO_Bitmap m_bitmap;
};

// The layout of the first frame of an element, from the request: photometric code 0 to 3 (else 9), bits per pixel 0 (the bitmap's), 1, 8, 12, 16
// or 24. Fills the description the fitted bitmap gives (SetInfoImage without writing) and the
// photometric code to write. 11 a 1-bit request with a compression; 12 palette colour with a
// lossy compression; 13 the bitmap cannot be copied or converted.
uint16_t FitFirstFrame(VDicomDS &ds, const struct_VANTRO_Bitmap &source, int32_t compression,
                       int32_t photometric, int32_t bits, OwnedBitmap &fitted, _IMAGEINFO &info);

// Fits the bitmap to the description of the frames already in an element (read with its
// palette): resized to its columns and rows, converted to its depth. 12 a photometric
// interpretation insertion does not write, or palette colour with a lossy compression; 13
// planar configuration 1, samples of 32 bits, or a bitmap that cannot be copied, resized or
// converted.
uint16_t FitLaterFrame(const struct_VANTRO_Bitmap &source, const _IMAGEINFO &info,
                       OwnedBitmap &fitted);

} // namespace vtdic::imaging

#endif
