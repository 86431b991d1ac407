// Lossless decoding (T.81 H.1.2): each sample is its prediction from already decoded neighbours
// plus a Huffman-coded difference, all modulo 2^16. Neighbours: Ra to the left, Rb above, Rc above
// left. The first line of the scan and of every restart interval is predicted from the left
// only, starting from 2^(P - Pt - 1); the first sample of every other line from above.
//
// An MCU row is decoded in two steps: first the differences of all its lines, then the samples
// line by line, with one loop per predictor.
#include <vtmodules/jpeg.h>

#include "scan_decoders.h"
#include "scan_geometry.h"

namespace vtjpeg {

namespace {

void predictFirstLine(uint16_t *line, const int32_t *difference, int count, int initial) {
  int32_t left = initial;
  for (int x = 0; x < count; ++x) {
    left = static_cast<uint16_t>(left + difference[x]);
    line[x] = static_cast<uint16_t>(left);
  }
}

template <int Predictor>
void predictLine(uint16_t *line, const uint16_t *above, const int32_t *difference, int count) {
  line[0] = static_cast<uint16_t>(above[0] + difference[0]);
  for (int x = 1; x < count; ++x) {
    int32_t ra = line[x - 1];
    int32_t rb = above[x];
    int32_t rc = above[x - 1];
    int32_t prediction;
    switch (Predictor) {
    case 1: prediction = ra; break;
    case 2: prediction = rb; break;
    case 3: prediction = rc; break;
    case 4: prediction = ra + rb - rc; break;
    case 5: prediction = ra + ((rb - rc) >> 1); break;
    case 6: prediction = rb + ((ra - rc) >> 1); break;
    default: prediction = (ra + rb) >> 1; break;
    }
    line[x] = static_cast<uint16_t>(prediction + difference[x]);
  }
}

// One difference: its magnitude category, then that many bits; category 16 stands for 32768
// alone. False for a code outside the table or a category above 16.
inline bool decodeDifference(BitReader &reader, const HuffmanDecoder &table, int32_t &difference) {
  int category = table.decode(reader);
  if (static_cast<unsigned>(category) > 16) {
    difference = 0;
    return false;
  }
  difference = category == 16 ? 32768 : reader.receiveExtend(category);
  return true;
}

using LinePredictor = void (*)(uint16_t *, const uint16_t *, const int32_t *, int);
constexpr LinePredictor kPredictors[8] = {nullptr,         predictLine<1>, predictLine<2>,
                                          predictLine<3>,  predictLine<4>, predictLine<5>,
                                          predictLine<6>,  predictLine<7>};

// The differences of one MCU row, per scan component and line. The reader is copied into a local
// that nothing else can see, so the compiler keeps it in registers instead of assuming that the
// stores into the differences might change it.
bool decodeMcuRow(BitReader &shared, const ScanHeader &scan, const CodingTables &tables,
                  const ScanGeometry &geometry, std::vector<int32_t> *differences,
                  const int *lineLength) {
  BitReader reader = shared;
  bool valid = true;
  if (scan.componentCount == 1) { // one sample per MCU
    const HuffmanDecoder &table = tables.dc[scan.components[0].dcTable];
    int32_t *out = differences[0].data();
    for (int x = 0; x < geometry.mcusX; ++x) {
      valid &= decodeDifference(reader, table, out[x]);
    }
  } else {
    for (int mcu = 0; mcu < geometry.mcusX; ++mcu) {
      for (int i = 0; i < scan.componentCount; ++i) {
        const HuffmanDecoder &table = tables.dc[scan.components[i].dcTable];
        const int unitsH = geometry.unitsH[i];
        for (int v = 0; v < geometry.unitsV[i]; ++v) {
          int32_t *out =
              differences[i].data() + static_cast<size_t>(v) * lineLength[i] + mcu * unitsH;
          for (int h = 0; h < unitsH; ++h) {
            valid &= decodeDifference(reader, table, out[h]);
          }
        }
      }
    }
  }
  shared = reader;
  return valid;
}

} // namespace

int32_t decodeLosslessScan(BitReader &reader, const FrameHeader &frame, const ScanHeader &scan,
                           const CodingTables &tables, SampleImage &image) {
  if (scan.ss < 1 || scan.ss > 7 || scan.se != 0 || scan.ah != 0 ||
      scan.al >= frame.precision) {
    return VTJPEG_FAILED_CORRUPT;
  }
  const ScanGeometry geometry = scanGeometry(frame, scan, 1);
  // Lossless restart intervals span whole MCU rows (T.81 Annex H): each begins a first line.
  if (tables.restartInterval % geometry.mcusX != 0) {
    return VTJPEG_FAILED_CORRUPT;
  }
  const int components = scan.componentCount;
  std::vector<int32_t> differences[kMaxComponents];
  int lineLength[kMaxComponents];
  for (int i = 0; i < components; ++i) {
    if (!tables.dcDefined[scan.components[i].dcTable]) {
      return VTJPEG_FAILED_CORRUPT;
    }
    lineLength[i] = geometry.mcusX * geometry.unitsH[i];
    differences[i].resize(static_cast<size_t>(lineLength[i]) * geometry.unitsV[i]);
  }
  const int initial = 1 << (frame.precision - scan.al - 1);
  const LinePredictor predict = kPredictors[scan.ss];
  RestartCounter restart(tables.restartInterval);

  for (int row = 0; row < geometry.mcusY; ++row) {
    // Intervals hold whole rows, so one check per row finds every restart marker.
    bool restarted = false;
    if (!restart.next(reader, restarted, geometry.mcusX)) {
      return VTJPEG_FAILED_CORRUPT;
    }
    const bool firstLine = row == 0 || restarted;
    bool valid = decodeMcuRow(reader, scan, tables, geometry, differences, lineLength);
    if (!valid || reader.overrun()) {
      return VTJPEG_FAILED_CORRUPT;
    }
    for (int i = 0; i < components; ++i) {
      Plane &plane = image.planes[scan.components[i].frameIndex];
      for (int v = 0; v < geometry.unitsV[i]; ++v) {
        int y = row * geometry.unitsV[i] + v;
        const int32_t *difference = differences[i].data() + static_cast<size_t>(v) * lineLength[i];
        if (firstLine && v == 0) {
          predictFirstLine(plane.row(y), difference, lineLength[i], initial);
        } else {
          predict(plane.row(y), plane.row(y - 1), difference, lineLength[i]);
        }
      }
    }
  }
  if (reader.finishSegment(false) < 0) {
    return VTJPEG_FAILED_CORRUPT;
  }
  if (scan.al > 0) {
    for (int i = 0; i < components; ++i) {
      for (uint16_t &sample : image.planes[scan.components[i].frameIndex].samples) {
        sample = static_cast<uint16_t>(sample << scan.al);
      }
    }
  }
  return VTJPEG_SUCCESS;
}

} // namespace vtjpeg
