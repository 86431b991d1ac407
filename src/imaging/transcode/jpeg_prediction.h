// What a JPEG stream's scans say about its coding, read from the markers without decoding.
#ifndef VTDIC_IMAGING_TRANSCODE_JPEG_PREDICTION_H
#define VTDIC_IMAGING_TRANSCODE_JPEG_PREDICTION_H

#include <cstdint>
#include <span>

namespace vtdic::imaging {

// True when the stream is lossless (process 14, Huffman) and every scan uses first-order
// prediction (selection value 1) without a point transform: a stream of the transfer syntax
// that names only that prediction. False for any other stream, or one whose markers are cut.
bool IsFirstOrderLossless(std::span<const uint8_t> stream);

} // namespace vtdic::imaging

#endif
