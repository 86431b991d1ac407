// Photometric codes, the sample layouts the library describes, and the frame size of a layout.
#include <cstring>
#include <string_view>

#include "imaging/image_info.h"

namespace vtdic::imaging {
namespace {

// A text's position is its code, so the order must match the VTDIC_PHOTOMETRIC constants and the
// count below must match the length.
constexpr const char *kPhotometricTexts[] = {
    "MONOCHROME1", "MONOCHROME2",  "PALETTE COLOR", "RGB",     "ARGB",
    "CMYK",        "YBR_FULL_422", "YBR_FULL",      "YBR_RCT", "YBR_ICT"};
constexpr int32_t kPhotometricCount = 10;

bool IsBitsAllocated(int32_t bits) {
  return bits == 1 || bits == 8 || bits == 12 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

// Only spaces are trimmed, and the comparison is exact, case included: " RGB " gives 3, "rgb"
// gives -1. Null is treated like an empty text and also gives -1.
int32_t PhotometricCode(const char *text) {
  std::string_view value(text ? text : "");
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return -1;
  value = value.substr(first, value.find_last_not_of(' ') - first + 1);
  for (int32_t code = 0; code < kPhotometricCount; ++code)
    if (value == kPhotometricTexts[code])
      return code;
  return -1;
}

// The result is never null, and it points to constant text that the caller must not free.
const char *PhotometricText(int32_t code) {
  return code >= 0 && code < kPhotometricCount ? kPhotometricTexts[code] : "";
}

bool IsNative422(const _IMAGEINFO &info) {
  // Compression must be 0 because only the native form shares chroma between pixels; FrameSizeOf
  // counts decoded frames with all their samples.
  return info.photometricCode == VTDIC_PHOTOMETRIC_YBR_FULL_422 && info.compression == 0 &&
         info.samplesPerPixel == 3;
}

// The packed layouts are tested first, since the byte formula below would round each of their
// samples up to whole bytes. Ten columns by three rows of single bits are 30 bits, so 4 bytes.
uint64_t FrameSizeOf(const _IMAGEINFO &info) {
  const uint64_t rows = static_cast<uint32_t>(info.rows);
  const uint64_t columns = static_cast<uint32_t>(info.columns);
  if (info.bitsAllocated == 1 && info.samplesPerPixel == 1) // one stream of bits, no row padding
    return (columns * rows + 7) / 8;
  // Five 12-bit samples are 60 bits and take 8 bytes; only the end of the frame is rounded up, not
  // each row.
  if (info.bitsAllocated == 12) // two samples in three bytes, a stream across rows
    return (uint64_t{12} * static_cast<uint32_t>(info.samplesPerPixel) * columns * rows + 7) / 8;
  const uint64_t bytes = static_cast<uint64_t>((info.bitsAllocated - 1) / 8 + 1);
  // An odd last column still takes a whole pair: 5 columns are 3 pairs, so 12 bytes a row with
  // 8-bit samples.
  if (IsNative422(info)) // two luminance samples share one Cb and one Cr
    return bytes * 4 * ((columns + 1) / 2) * rows;
  return bytes * static_cast<uint32_t>(info.samplesPerPixel) * columns * rows;
}

// With 16 bits allocated and 12 stored, the high bit may be 11 to 15. Rows and columns are tested
// first, so their error wins when both are wrong.
uint16_t CheckSampleLayout(const _IMAGEINFO &info) {
  if (info.rows < 1 || info.columns < 1)
    return VTDIC_ERR_ROWS_COLUMNS;
  const int32_t allocated = info.bitsAllocated;
  const int32_t stored = info.bitsStored;
  const int32_t samples = info.samplesPerPixel;
  // Every later shift by (high bit - bits stored + 1) and every sample read relies on these.
  if (!IsBitsAllocated(allocated) || stored < 1 || stored > allocated ||
      info.highBit < stored - 1 || info.highBit >= allocated)
    return VTDIC_ERR_NOT_DICOM;
  if (samples != 1 && samples != 3 && samples != 4)
    return VTDIC_ERR_NOT_DICOM;
  // The one-bit case of FrameSizeOf covers a single sample only.
  if (allocated == 1 && samples != 1)
    return VTDIC_ERR_NOT_DICOM;
  return VTDIC_OK;
}

// Clears the whole target first, so anything not assigned below reads as zero. The palette tables,
// the frame size and the frame's location are not passed on. The target must not be null.
void ToPublic(const _IMAGEINFO &info, _DICOMIMAGE *image) {
  std::memset(image, 0, sizeof *image);
  image->compression = info.compression;
  std::memcpy(image->photometricText, info.photometricText, sizeof image->photometricText);
  image->photometricCode = info.photometricCode;
  image->samplesPerPixel = info.samplesPerPixel;
  image->rows = info.rows;
  image->columns = info.columns;
  image->bitsAllocated = info.bitsAllocated;
  image->bitsStored = info.bitsStored;
  image->highBit = info.highBit;
  image->pixelRepresentation = info.pixelRepresentation;
  image->planarConfiguration = info.planarConfiguration;
  image->horizontalResolution = info.horizontalResolution;
  image->verticalResolution = info.verticalResolution;
  image->smallestValue = info.smallestValue;
  image->smallestPresent = info.smallestPresent;
  image->largestValue = info.largestValue;
  image->largestPresent = info.largestPresent;
  image->redEntries = info.redEntries;
  image->redFirstValue = info.redFirstValue;
  image->redBits = info.redBits;
  image->greenEntries = info.greenEntries;
  image->greenFirstValue = info.greenFirstValue;
  image->greenBits = info.greenBits;
  image->blueEntries = info.blueEntries;
  image->blueFirstValue = info.blueFirstValue;
  image->blueBits = info.blueBits;
  image->mostEntries = info.mostEntries;
  image->leastFirstValue = info.leastFirstValue;
  image->bitmapBitsPerPixel = info.bitmapBitsPerPixel;
  image->grayscale = info.grayscale;
  image->frameCount = info.frameCount;
}

} // namespace vtdic::imaging
