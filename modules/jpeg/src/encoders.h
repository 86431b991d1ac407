// The module's own coders, for what libjpeg-turbo does not code here: lossless streams and
// 12-bit sequential DCT streams. Both compute Huffman tables for the image (two passes over the
// coded symbols). Results are VTJPEG_* codes.
#ifndef VTJPEG_ENCODERS_H
#define VTJPEG_ENCODERS_H

#include <cstdint>
#include <vector>

#include "pixel_layout.h"

namespace vtjpeg {

// Lossless process, selection value 1 (the sample to the left, the one above for the first
// column), point transform 0, one interleaved scan of all planes at the image's precision.
int32_t encodeLossless(const SampleImage &image, std::vector<uint8_t> &out);

// Extended sequential DCT of one plane at the image's precision (8 or 12 bits); quality on the
// 1 (smallest) to 100 (best) scale.
int32_t encodeSequential(const SampleImage &image, int quality, std::vector<uint8_t> &out);

} // namespace vtjpeg
#endif
