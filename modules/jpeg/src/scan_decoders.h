// Decoding of one scan's entropy-coded data into the frame's planes, for the two processes the
// module codes itself. Each starts at the reader's position and leaves it at the marker after
// the scan. Results are VTJPEG_* codes.
#ifndef VTJPEG_SCAN_DECODERS_H
#define VTJPEG_SCAN_DECODERS_H

#include "bit_reader.h"
#include "markers.h"
#include "pixel_layout.h"

namespace vtjpeg {

// Lossless process (T.81 Annex H, Huffman coding): predictors 1 to 7, point transform.
int32_t decodeLosslessScan(BitReader &reader, const FrameHeader &frame, const ScanHeader &scan,
                           const CodingTables &tables, SampleImage &image);

// Sequential DCT process (T.81 Annex F, Huffman coding), 8 or 12 bits.
int32_t decodeSequentialScan(BitReader &reader, const FrameHeader &frame,
                             const ScanHeader &scan, const CodingTables &tables,
                             SampleImage &image);

} // namespace vtjpeg
#endif
