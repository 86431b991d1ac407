// Progressive DCT decoding (T.81 Annex G, Huffman coding), 8 or 12 bits: every scan adds to the
// coefficients of the whole frame, a band of them (spectral selection) or one more bit of them
// (successive approximation); the samples are made once every scan is in.
#ifndef VTJPEG_PROGRESSIVE_DECODER_H
#define VTJPEG_PROGRESSIVE_DECODER_H

#include <cstdint>
#include <vector>

#include "bit_reader.h"
#include "markers.h"
#include "pixel_layout.h"

namespace vtjpeg {

class ProgressiveCoefficients {
public:
  // Coefficients for the planes framePlanes gives the frame at 8 samples a unit.
  ProgressiveCoefficients(const FrameHeader &frame, const SampleImage &image);

  // One scan from the reader's position to the marker after it. Results are VTJPEG_* codes.
  int32_t decodeScan(BitReader &reader, const FrameHeader &frame, const ScanHeader &scan,
                     const CodingTables &tables);
  // True once every component has had its first DC scan.
  bool complete() const;
  // Dequantises every block with the tables in force and transforms it into the planes.
  int32_t finish(const FrameHeader &frame, const CodingTables &tables, SampleImage &image) const;

private:
  struct Component {
    int blocksWide = 0;
    int blocksHigh = 0;
    std::vector<int32_t> coefficients; // 64 a block in natural order, blocks row by row
    bool dcStarted = false;
    int32_t *block(int x, int y) {
      return coefficients.data() + (static_cast<size_t>(y) * blocksWide + x) * 64;
    }
  };

  std::vector<Component> components_;
};

} // namespace vtjpeg
#endif
