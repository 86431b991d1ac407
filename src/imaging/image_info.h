// The full image description of one frame: the pixel attributes, the bitmap a decoded frame
// takes, and where the frame's bytes lie. Decoding, encoding and the lookup tables start from it.
#ifndef VTDIC_IMAGING_IMAGE_INFO_H
#define VTDIC_IMAGING_IMAGE_INFO_H

#include <cstdint>
#include <vector>

#include <vtdic/element.h>
#include <vtdic/image.h>
#include <vtdic/results.h>

#include "imaging/image_tags.h"

struct _IMAGEINFO {
  int32_t samplesPerPixel = 0;
  char photometricText[VTDIC_PHOTOMETRIC_TEXT_SIZE] = {};
  int32_t photometricCode = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t bitsAllocated = 0;
  int32_t bitsStored = 0;
  int32_t highBit = 0;
  int32_t pixelRepresentation = 0;
  int32_t planarConfiguration = 0;
  int32_t horizontalResolution = 0;
  int32_t verticalResolution = 0;
  int32_t smallestValue = 0;
  int32_t smallestPresent = 0;
  int32_t largestValue = 0;
  int32_t largestPresent = 0;
  int32_t redEntries = 0;
  int32_t redFirstValue = 0;
  int32_t redBits = 0;
  std::vector<uint16_t> redData;
  int32_t greenEntries = 0;
  int32_t greenFirstValue = 0;
  int32_t greenBits = 0;
  std::vector<uint16_t> greenData;
  int32_t blueEntries = 0;
  int32_t blueFirstValue = 0;
  int32_t blueBits = 0;
  std::vector<uint16_t> blueData;
  int32_t mostEntries = 0;
  int32_t leastFirstValue = 0;
  int32_t bitmapBitsPerPixel = 0;
  int32_t viewPerspective = 1;
  int32_t compression = 0;
  int32_t grayscale = 0;
  int32_t colorOrder = 0;
  int32_t frameCount = 0;
  // 64 bits: rows x columns x samples x bytes passes 32 bits long before the layout is refused.
  uint64_t frameSize = 0;
  uint64_t frameOffset = 0;
  // Frames of one bit a pixel may start inside the byte at frameOffset: at this bit of it.
  uint32_t frameFirstBit = 0;
  // The pixel data element for native data; the item where an encapsulated frame begins.
  _DICOMELEMENT *frameElement = nullptr;
};

namespace vtdic::imaging {


// The code of a photometric text without its surrounding spaces; -1 for an unknown text.
int32_t PhotometricCode(const char *text);
// The text of a code; an empty text for an unknown code.
const char *PhotometricText(int32_t code);

// Native YBR_FULL_422: each pair of pixels stored as Y Y Cb Cr (compressed frames decode to three
// samples a pixel).
bool IsNative422(const _IMAGEINFO &info);
// Bytes of one uncompressed frame of the layout (64-bit); for one bit a pixel, the bytes its
// bits fill from bit 0 (frames follow each other bit by bit, see bit_frames.h).
uint64_t FrameSizeOf(const _IMAGEINFO &info);

// 0 when the sample layout can be described: rows and columns at least 1 (else 14), and bits
// allocated, bits stored, high bit and samples per pixel that agree (else 8).
uint16_t CheckSampleLayout(const _IMAGEINFO &info);

// The public description from the full one.
void ToPublic(const _IMAGEINFO &info, _DICOMIMAGE *image);

} // namespace vtdic::imaging

#endif
