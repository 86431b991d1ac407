// Applies the modality and VOI transformations of a file to its first frame, as a frame load
// does, and prints the results for the interop checks: "modality" and the value of every
// sample after the modality step, then "voi" and every sample's display level (0 to 255).
// The frame is put into a 16-bit bitmap from its stored bytes (native gray images only).
//
// usage: vtdic_lut FILE
// Exit status 0, 1 when the file or the steps fail.
#include <cstdio>
#include <vector>

#include <vtdic.h>
#include <vtr/kernel.h>

#include "imaging/apply_luts.h"
#include "imaging/image_info.h"

namespace {

using namespace vtdic::imaging;

_DICOMELEMENT *RootPixelData(VDicomDS &ds) {
  _DICOMELEMENT *first = ds.GetFirstElement(nullptr, 1, 1);
  return first ? ds.FindFirstElement(first, VTDIC_TAG(0x7FE0, 0x0010), 1) : nullptr;
}

// Stored samples in the bitmap's layout: valid bits from bit 0, signed ones offset-binary.
bool FillBitmap(VDicomDS &ds, _DICOMELEMENT *pixels, const _DICOMIMAGE &image,
                struct_VANTRO_Bitmap *bitmap) {
  uint32_t size = 0;
  if (ds.GetFrameBinaryData(pixels, 0, nullptr, &size) != VTDIC_OK)
    return false;
  std::vector<uint8_t> bytes(size);
  if (ds.GetFrameBinaryData(pixels, 0, bytes.data(), &size) != VTDIC_OK)
    return false;
  if (VtrBitmapAllocate(bitmap, image.columns, image.rows, 16, VTR_ORDER_GRAY16, nullptr, 0,
                        VTR_VIEW_TOP_DOWN) != VTR_OK)
    return false;
  const int32_t bits = image.bitsStored;
  const uint32_t mask = (1u << bits) - 1;
  const int32_t shift = image.highBit - bits + 1;
  const uint32_t bytesPerSample = image.bitsAllocated == 8 ? 1 : 2;
  for (int32_t row = 0; row < image.rows; ++row) {
    auto *words = reinterpret_cast<uint16_t *>(bitmap->pixels + uint64_t{bitmap->bytesPerLine} * row);
    for (int32_t x = 0; x < image.columns; ++x) {
      const size_t at = (size_t{static_cast<uint32_t>(row)} * image.columns + x) * bytesPerSample;
      uint32_t raw = bytesPerSample == 1 ? bytes[at] : bytes[at] | bytes[at + 1] << 8;
      raw = (raw >> shift) & mask;
      if (image.pixelRepresentation)
        raw ^= 1u << (bits - 1);
      words[x] = static_cast<uint16_t>(raw);
    }
  }
  bitmap->lowBit = 0;
  bitmap->highBit = bits - 1;
  if (image.pixelRepresentation)
    bitmap->flags |= VTR_BITMAP_SIGNED;
  return true;
}

void PrintValues(const struct_VANTRO_Bitmap &bitmap, bool levels) {
  const int32_t bits = bitmap.highBit - bitmap.lowBit + 1;
  std::printf(levels ? "voi" : "modality");
  for (int32_t row = 0; row < bitmap.height; ++row) {
    auto *words = reinterpret_cast<const uint16_t *>(bitmap.pixels + uint64_t{bitmap.bytesPerLine} * row);
    for (int32_t x = 0; x < bitmap.width; ++x) {
      const uint32_t stored = (words[x] >> bitmap.lowBit) & ((1u << bits) - 1);
      if (levels)
        std::printf(" %u", bitmap.lut[4 * std::min(stored, bitmap.lutLength - 1) + 2]);
      else
        std::printf(" %d", bitmap.flags & VTR_BITMAP_SIGNED ? static_cast<int32_t>(stored) - (1 << (bits - 1))
                                                            : static_cast<int32_t>(stored));
    }
  }
  std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vtdic_lut FILE\n");
    return 2;
  }
  VDicomDS ds;
  _DICOMIMAGE image{};
  _DICOMELEMENT *pixels = nullptr;
  if (ds.LoadDS(argv[1], 0) != VTDIC_OK || !(pixels = RootPixelData(ds)) ||
      ds.GetInfoImage(pixels, &image, 0) != VTDIC_OK || image.compression != 0 ||
      image.samplesPerPixel != 1 || image.bitsAllocated > 16) {
    std::fprintf(stderr, "not a native gray image\n");
    return 1;
  }
  _IMAGEINFO info;
  info.photometricCode = image.photometricCode;
  struct_VANTRO_Bitmap bitmap;
  VtrBitmapInit(&bitmap);
  int status = 1;
  if (FillBitmap(ds, pixels, image, &bitmap) &&
      ApplyModalityLUT(ds, &bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0, (1 << image.bitsStored) - 1,
                       kLoadSignedModality) == VTDIC_OK) {
    PrintValues(bitmap, false);
    if (ApplyVOILUT(ds, &bitmap, VTR_BITMAP_RECORD_SIZE, &info, 0) == VTDIC_OK) {
      PrintValues(bitmap, true);
      status = 0;
    }
  }
  VtrBitmapFree(&bitmap);
  return status;
}
