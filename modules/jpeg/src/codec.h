// The codec behind the module's entry points: picks the coder for a stream or a request and
// checks that the stream and the caller's pixels agree. Results are VTJPEG_* codes; nothing
// throws.
#ifndef VTJPEG_CODEC_H
#define VTJPEG_CODEC_H

#include <vtmodules/jpeg.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtjpeg {

// Decodes a stream into rows of width x height at bitsPerPixel (fltLoadBuffer); colour is one of
// its colour options or 0.
int32_t decodeImage(const uint8_t *data, size_t size, uint8_t *rows, int32_t width,
                    int32_t height, int32_t bitsPerPixel, uint32_t colour = 0);

// Codes the rows a bitmap header describes (fltSaveBuffer) into `out`.
int32_t encodeImage(const uint8_t *rows, const VtJpegBitmapHeader &header, int32_t quality,
                    uint32_t options, std::vector<uint8_t> &out);

} // namespace vtjpeg
#endif
