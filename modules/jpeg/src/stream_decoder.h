// The module's own decoder for what libjpeg-turbo does not decode here: sequential DCT streams
// of 12 bits (8 bits too) and lossless streams, Huffman-coded. It reads the stream's marker
// segments in order, keeps the tables they define and decodes each scan into the frame's planes.
#ifndef VTJPEG_STREAM_DECODER_H
#define VTJPEG_STREAM_DECODER_H

#include <cstddef>
#include <cstdint>

#include "pixel_layout.h"

namespace vtjpeg {

// A VTJPEG_* result; on success every component of the frame has been decoded. Planes are padded
// to whole MCUs (image.width x image.height is the picture).
int32_t decodeStream(const uint8_t *data, size_t size, SampleImage &image);

} // namespace vtjpeg
#endif
