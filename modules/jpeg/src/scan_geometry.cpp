/*
 * Works out how many MCUs a scan has, how many units each component puts in one, and how large the
 * planes must be. scanGeometry and framePlanes use the same MCU arithmetic, so an interleaved scan
 * exactly fills the planes.
 */
#include "scan_geometry.h"

namespace vtjpeg {

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

ScanGeometry scanGeometry(const FrameHeader &frame, const ScanHeader &scan, int unitSize) {
  ScanGeometry geometry;
  if (scan.componentCount == 1) {
    const FrameComponent &c = frame.components[scan.components[0].frameIndex];
    // The component's own size counts here, not whole MCUs: at width 17 with h = maxH = 2 and 8x8
    // blocks, this scan is 3 blocks wide, while an interleaved one covers 2 MCUs, or 4 blocks.
    int width = ceilDiv(frame.width * c.h, frame.maxH);
    int height = ceilDiv(frame.height * c.v, frame.maxV);
    geometry.mcusX = ceilDiv(width, unitSize);
    geometry.mcusY = ceilDiv(height, unitSize);
    geometry.unitsH[0] = 1;
    geometry.unitsV[0] = 1;
    return geometry;
  }
  geometry.mcusX = ceilDiv(frame.width, unitSize * frame.maxH);
  geometry.mcusY = ceilDiv(frame.height, unitSize * frame.maxV);
  for (int i = 0; i < scan.componentCount; ++i) {
    const FrameComponent &c = frame.components[scan.components[i].frameIndex];
    geometry.unitsH[i] = c.h;
    geometry.unitsV[i] = c.v;
  }
  return geometry;
}

SampleImage framePlanes(const FrameHeader &frame, int unitSize) {
  SampleImage image;
  image.width = frame.width;
  image.height = frame.height;
  image.precision = frame.precision;
  int mcusX = ceilDiv(frame.width, unitSize * frame.maxH);
  int mcusY = ceilDiv(frame.height, unitSize * frame.maxV);
  for (int i = 0; i < frame.componentCount; ++i) {
    const FrameComponent &c = frame.components[i];
    image.planes.emplace_back(mcusX * c.h * unitSize, mcusY * c.v * unitSize);
  }
  return image;
}

} // namespace vtjpeg
