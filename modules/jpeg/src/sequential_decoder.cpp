// Sequential DCT decoding (T.81 F.2): every 8x8 block is a DC difference from the previous
// block's DC coefficient of the same component, then run/size coded AC coefficients in zig-zag
// order up to an end-of-block; the block is dequantised and transformed back into samples.
#include <vtmodules/jpeg.h>

#include <algorithm>
#include <iterator>

#include "dct.h"
#include "scan_decoders.h"
#include "scan_geometry.h"

namespace vtjpeg {

namespace {

bool decodeCoefficients(BitReader &reader, const HuffmanDecoder &dc, const HuffmanDecoder &ac,
                        int maxCategory, int32_t &dcPrediction, int32_t block[64]) {
  int category = dc.decode(reader);
  if (category < 0 || category > maxCategory) {
    return false;
  }
  // Wraps instead of overflowing: only corrupt data can take the sum that far.
  dcPrediction = static_cast<int32_t>(static_cast<uint32_t>(dcPrediction) +
                                      static_cast<uint32_t>(reader.receiveExtend(category)));
  block[0] = dcPrediction;
  for (int k = 1; k < 64;) {
    int symbol = ac.decode(reader);
    if (symbol < 0) {
      return false;
    }
    int run = symbol >> 4;
    int size = symbol & 0x0F;
    if (size == 0) {
      if (run != 15) {
        break; // end of block
      }
      k += 16; // sixteen zeros
      continue;
    }
    k += run;
    if (k > 63) {
      return false;
    }
    block[kZigzagToNatural[k]] = reader.receiveExtend(size);
    ++k;
  }
  return true;
}

// One block's coefficients in natural order; false for data that no encoder could have made.
// The reader is copied into a local that nothing else can see, so the compiler keeps it in
// registers instead of assuming that the stores into `block` might change it.
bool decodeBlock(BitReader &shared, const HuffmanDecoder &dc, const HuffmanDecoder &ac,
                 int maxCategory, int32_t &dcPrediction, int32_t block[64]) {
  BitReader reader = shared;
  bool valid = decodeCoefficients(reader, dc, ac, maxCategory, dcPrediction, block);
  shared = reader;
  return valid;
}

} // namespace

int32_t decodeSequentialScan(BitReader &reader, const FrameHeader &frame,
                             const ScanHeader &scan, const CodingTables &tables,
                             SampleImage &image) {
  // A sequential scan always codes whole blocks: its spectral selection and approximation fields
  // (0, 63, 0, 0 by the standard) are not read, as libjpeg warns of other values and goes on;
  // some writers leave Se at 0.
  const int components = scan.componentCount;
  float quant[kMaxComponents][64];
  for (int i = 0; i < components; ++i) {
    const ScanComponent &c = scan.components[i];
    int table = frame.components[c.frameIndex].quantTable;
    if (!tables.dcDefined[c.dcTable] || !tables.acDefined[c.acTable] ||
        !tables.quantDefined[table]) {
      return VTJPEG_FAILED_CORRUPT;
    }
    for (int k = 0; k < 64; ++k) {
      quant[i][k] = tables.quant[table][k];
    }
  }
  const ScanGeometry geometry = scanGeometry(frame, scan, 8);
  const int maxCategory = frame.precision + 3; // DC differences: 11 at 8 bits, 15 at 12
  const int levelShift = 1 << (frame.precision - 1);
  const int maxSample = (1 << frame.precision) - 1;
  int32_t dcPrediction[kMaxComponents] = {};
  RestartCounter restart(tables.restartInterval);

  for (int my = 0; my < geometry.mcusY; ++my) {
    for (int mx = 0; mx < geometry.mcusX; ++mx) {
      bool restarted = false;
      if (!restart.next(reader, restarted)) {
        return VTJPEG_FAILED_CORRUPT;
      }
      if (restarted) {
        std::fill(std::begin(dcPrediction), std::end(dcPrediction), 0);
      }
      for (int i = 0; i < components; ++i) {
        const ScanComponent &c = scan.components[i];
        Plane &plane = image.planes[c.frameIndex];
        for (int v = 0; v < geometry.unitsV[i]; ++v) {
          for (int h = 0; h < geometry.unitsH[i]; ++h) {
            int32_t block[64] = {};
            if (!decodeBlock(reader, tables.dc[c.dcTable], tables.ac[c.acTable], maxCategory,
                             dcPrediction[i], block)) {
              return VTJPEG_FAILED_CORRUPT;
            }
            float coefficients[64];
            for (int k = 0; k < 64; ++k) {
              coefficients[k] = static_cast<float>(block[k]) * quant[i][k];
            }
            int bx = mx * geometry.unitsH[i] + h;
            int by = my * geometry.unitsV[i] + v;
            inverseDct(coefficients, levelShift, maxSample, plane.row(by * 8) + bx * 8,
                       static_cast<size_t>(plane.width));
          }
        }
      }
    }
    if (reader.overrun()) {
      return VTJPEG_FAILED_CORRUPT;
    }
  }
  return reader.finishSegment(false) < 0 ? VTJPEG_FAILED_CORRUPT : VTJPEG_SUCCESS;
}

} // namespace vtjpeg
