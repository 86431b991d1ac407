// How a scan covers the frame (T.81 A.2): the grid of its minimum coded units (MCUs) and the
// units (samples of a lossless scan, 8x8 blocks of a DCT scan) each component has in one MCU.
#ifndef VTJPEG_SCAN_GEOMETRY_H
#define VTJPEG_SCAN_GEOMETRY_H

#include "bit_reader.h"
#include "markers.h"
#include "pixel_layout.h"

namespace vtjpeg {

struct ScanGeometry {
  int mcusX = 0;
  int mcusY = 0;
  int unitsH[kMaxComponents] = {}; // per scan component
  int unitsV[kMaxComponents] = {};
};

// unitSize: 1 for lossless scans, 8 for DCT scans. A scan of one component codes just that
// component's samples, one unit per MCU; an interleaved scan covers whole MCUs of the frame.
ScanGeometry scanGeometry(const FrameHeader &frame, const ScanHeader &scan, int unitSize);

// Planes large enough for any scan of the frame: whole MCUs of an interleaved scan.
SampleImage framePlanes(const FrameHeader &frame, int unitSize);

// Counts the MCUs of a scan and, at the end of every restart interval, checks that the next
// restart marker (RST0 to RST7 in turn) follows.
class RestartCounter {
public:
  explicit RestartCounter(int interval) : interval_(interval), left_(interval) {}

  // Call before each MCU, or before a run of MCUs that no interval boundary divides. False when
  // the marker is wrong or missing; `restarted` tells the caller that an interval begins and its
  // predictions start afresh.
  bool next(BitReader &reader, bool &restarted, int mcus = 1) {
    restarted = false;
    if (interval_ == 0) {
      return true;
    }
    if (left_ == 0) {
      if (reader.finishSegment(true) != kRst0 + expected_) {
        return false;
      }
      expected_ = (expected_ + 1) & 7;
      left_ = interval_;
      restarted = true;
    }
    left_ -= mcus;
    return true;
  }

private:
  int interval_;
  int left_;
  int expected_ = 0;
};

} // namespace vtjpeg
#endif
