// The two sides of the codec's pixels: the caller's rows (one of the depths of vtmodules/jpeg.h,
// rows padded to 4 bytes) and the coders' component planes of 16-bit samples.
#ifndef VTJPEG_PIXEL_LAYOUT_H
#define VTJPEG_PIXEL_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vtjpeg {

struct PixelLayout {
  int width = 0;
  int height = 0;
  int components = 0;
  int bytesPerSample = 0; // 1 or 2
  int maxPrecision = 0;   // the largest sample precision the depth holds
  size_t stride = 0;      // bytes per row

  size_t size() const { return stride * static_cast<size_t>(height); }
};

// The layout of width x height pixels at a depth; nothing for an unknown depth, a size below 1
// or rows larger than 4 GiB in all.
std::optional<PixelLayout> pixelLayout(int32_t width, int32_t height, int32_t bitsPerPixel);

// One component's samples. Planes may be larger than the component: coders pad them to whole
// blocks or MCUs.
struct Plane {
  int width = 0; // samples per line, also the line stride
  int height = 0;
  std::vector<uint16_t> samples;

  Plane() = default;
  Plane(int w, int h) : width(w), height(h), samples(static_cast<size_t>(w) * h) {}
  uint16_t *row(int y) { return samples.data() + static_cast<size_t>(y) * width; }
  const uint16_t *row(int y) const { return samples.data() + static_cast<size_t>(y) * width; }
};

struct SampleImage {
  int width = 0;
  int height = 0;
  int precision = 0;
  std::vector<Plane> planes; // in stream order
  // What the stream says of its colours: a JFIF marker (YCbCr), the transform of an Adobe
  // marker (-1 without one).
  bool jfif = false;
  int adobeTransform = -1;
};

// Writes the image into caller rows, components last-first (BGR for an RGB stream); 8-bit
// depths keep the low byte of each sample. Every plane must cover width x height.
void storeRows(const SampleImage &image, const PixelLayout &layout, uint8_t *rows);

// Reads caller rows into planes of exactly the layout's size, components last-first again, so
// that BGR rows become R, G and B planes. rowStep is negative for bottom-up rows.
SampleImage loadRows(const uint8_t *firstRow, ptrdiff_t rowStep, const PixelLayout &layout,
                     int precision);

// The largest sample of the image.
uint16_t maxSample(const SampleImage &image);

} // namespace vtjpeg
#endif
