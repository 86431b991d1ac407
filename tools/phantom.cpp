#include <cmath>

#include "phantom.h"

namespace {

struct Ellipse {
  double centreX, centreY; // in [-1, 1], y downwards
  double radiusX, radiusY;
  int16_t value;           // Hounsfield units; later ellipses paint over earlier ones
};

constexpr int16_t kAir = -1000;
constexpr Ellipse kEllipses[] = {
    {0.0, 0.0, 0.86, 0.66, 40},       // body outline: skin
    {0.0, 0.0, 0.80, 0.60, -90},      // subcutaneous fat
    {0.0, 0.0, 0.74, 0.54, 35},       // muscle and organs
    {-0.38, -0.06, 0.26, 0.36, -850}, // right lung
    {0.38, -0.06, 0.26, 0.36, -850},  // left lung
    {0.08, -0.02, 0.20, 0.18, 45},    // heart
    {0.0, 0.44, 0.11, 0.09, 700},     // vertebral body
    {-0.30, -0.18, 0.04, 0.04, 30},   // nodule in the right lung
};
constexpr int kNoiseAmplitude = 8;

} // namespace

std::vector<int16_t> MakePhantom(uint16_t size) {
  std::vector<int16_t> pixels(static_cast<size_t>(size) * size, kAir);
  uint32_t noise = 12345;
  for (uint16_t row = 0; row < size; ++row) {
    double y = (2.0 * row + 1.0) / size - 1.0;
    for (uint16_t column = 0; column < size; ++column) {
      double x = (2.0 * column + 1.0) / size - 1.0;
      int value = kAir;
      for (const Ellipse &ellipse : kEllipses) {
        double dx = (x - ellipse.centreX) / ellipse.radiusX;
        double dy = (y - ellipse.centreY) / ellipse.radiusY;
        if (dx * dx + dy * dy <= 1.0)
          value = ellipse.value;
      }
      noise = noise * 1103515245u + 12345u; // a fixed sequence, so every run gives one image
      if (value != kAir)
        value += static_cast<int>((noise >> 16) % (2 * kNoiseAmplitude + 1)) - kNoiseAmplitude;
      pixels[static_cast<size_t>(row) * size + column] = static_cast<int16_t>(value);
    }
  }
  return pixels;
}
