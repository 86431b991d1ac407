#include "upsample.h"

#include <algorithm>

namespace vtjpeg {

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// One row twice as wide: each output sample 3/4 of its input sample and 1/4 of the next one on
// its side; the outermost samples are copied.
void doubleWidth(const uint16_t *in, int n, uint16_t *out) {
  if (n == 1) {
    out[0] = out[1] = in[0];
    return;
  }
  out[0] = in[0];
  out[1] = static_cast<uint16_t>((3 * in[0] + in[1] + 2) >> 2);
  for (int i = 1; i < n - 1; ++i) {
    out[2 * i] = static_cast<uint16_t>((3 * in[i] + in[i - 1] + 1) >> 2);
    out[2 * i + 1] = static_cast<uint16_t>((3 * in[i] + in[i + 1] + 2) >> 2);
  }
  out[2 * n - 2] = static_cast<uint16_t>((3 * in[n - 1] + in[n - 2] + 1) >> 2);
  out[2 * n - 1] = in[n - 1];
}

// One output row of a plane doubled both ways: column sums 3 x this row + the nearer row (itself
// at the top and bottom), then the same filter along the row on those sums.
void doubleBoth(const uint16_t *row, const uint16_t *nearer, int n, uint16_t *out) {
  auto sum = [&](int i) { return 3 * int{row[i]} + nearer[i]; };
  if (n == 1) {
    out[0] = out[1] = static_cast<uint16_t>((sum(0) * 4 + 8) >> 4);
    return;
  }
  out[0] = static_cast<uint16_t>((sum(0) * 4 + 8) >> 4);
  out[1] = static_cast<uint16_t>((sum(0) * 3 + sum(1) + 7) >> 4);
  for (int i = 1; i < n - 1; ++i) {
    out[2 * i] = static_cast<uint16_t>((sum(i) * 3 + sum(i - 1) + 8) >> 4);
    out[2 * i + 1] = static_cast<uint16_t>((sum(i) * 3 + sum(i + 1) + 7) >> 4);
  }
  out[2 * n - 2] = static_cast<uint16_t>((sum(n - 1) * 3 + sum(n - 2) + 8) >> 4);
  out[2 * n - 1] = static_cast<uint16_t>((sum(n - 1) * 4 + 7) >> 4);
}

// The component's samples (w x h of them) at fx times the width and fy times the height, cut
// to the picture's size.
Plane enlarge(const Plane &in, int w, int h, int fx, int fy, int width, int height) {
  Plane wide(std::max(width, w * fx), std::max(height, h * fy));
  for (int y = 0; y < h * fy; ++y) {
    uint16_t *out = wide.row(y);
    const uint16_t *row = in.row(y / fy);
    if (fx == 2 && fy == 1) {
      doubleWidth(row, w, out);
    } else if (fx == 2 && fy == 2) {
      const int source = y / 2;
      const int near = y % 2 ? std::min(source + 1, h - 1) : std::max(source - 1, 0);
      doubleBoth(row, in.row(near), w, out);
    } else {
      for (int x = 0; x < w * fx; ++x) {
        out[x] = row[x / fx];
      }
    }
  }
  Plane cut(width, height);
  for (int y = 0; y < height; ++y) {
    std::copy(wide.row(y), wide.row(y) + width, cut.row(y));
  }
  return cut;
}

} // namespace

void toFullSize(const FrameHeader &frame, SampleImage &image) {
  for (int i = 0; i < frame.componentCount; ++i) {
    const FrameComponent &c = frame.components[i];
    const int fx = frame.maxH / c.h, fy = frame.maxV / c.v;
    const int w = ceilDiv(frame.width * c.h, frame.maxH);
    const int h = ceilDiv(frame.height * c.v, frame.maxV);
    image.planes[i] = enlarge(image.planes[i], w, h, fx, fy, frame.width, frame.height);
  }
}

} // namespace vtjpeg
