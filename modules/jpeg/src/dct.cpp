#include "dct.h"

#include <algorithm>
#include <cmath>

namespace vtjpeg {

namespace {

// basis[x][u] = C(u) / 2 * cos((2x + 1) u pi / 16), C(0) = 1 / sqrt(2), else 1: both transforms
// are a product with this matrix on each side.
struct Basis {
  float m[8][8];
  Basis() {
    const double pi = std::acos(-1.0);
    for (int x = 0; x < 8; ++x) {
      for (int u = 0; u < 8; ++u) {
        double c = u == 0 ? std::sqrt(0.5) : 1.0;
        m[x][u] = static_cast<float>(c / 2 * std::cos((2 * x + 1) * u * pi / 16));
      }
    }
  }
};

const Basis kBasis;

constexpr uint16_t kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

} // namespace

void forwardDct(const float samples[64], float coefficients[64]) {
  const auto &m = kBasis.m;
  float rows[64]; // rows[y][u] = sum over x of m[x][u] * f[y][x]
  for (int y = 0; y < 8; ++y) {
    for (int u = 0; u < 8; ++u) {
      float sum = 0;
      for (int x = 0; x < 8; ++x) {
        sum += m[x][u] * samples[y * 8 + x];
      }
      rows[y * 8 + u] = sum;
    }
  }
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      float sum = 0;
      for (int y = 0; y < 8; ++y) {
        sum += m[y][v] * rows[y * 8 + u];
      }
      coefficients[v * 8 + u] = sum;
    }
  }
}

void inverseDct(const float coefficients[64], int levelShift, int maxSample, uint16_t *out,
                size_t stride) {
  const auto &m = kBasis.m;
  // rows[v][x] = sum over u of m[x][u] * F[v][u]. Quantisation leaves most rows of
  // coefficients empty; they add nothing to either pass.
  float rows[64];
  int used[8];
  int usedCount = 0;
  for (int v = 0; v < 8; ++v) {
    const float *f = coefficients + v * 8;
    bool empty = true;
    for (int u = 0; u < 8; ++u) {
      empty = empty && f[u] == 0;
    }
    if (empty) {
      continue;
    }
    used[usedCount++] = v;
    for (int x = 0; x < 8; ++x) {
      float sum = 0;
      for (int u = 0; u < 8; ++u) {
        sum += m[x][u] * f[u];
      }
      rows[v * 8 + x] = sum;
    }
  }
  const float shift = static_cast<float>(levelShift) + 0.5f;
  const float top = static_cast<float>(maxSample);
  for (int y = 0; y < 8; ++y) {
    float line[8];
    for (int x = 0; x < 8; ++x) {
      line[x] = shift;
    }
    for (int i = 0; i < usedCount; ++i) {
      const int v = used[i];
      const float weight = m[y][v];
      for (int x = 0; x < 8; ++x) {
        line[x] += weight * rows[v * 8 + x];
      }
    }
    for (int x = 0; x < 8; ++x) {
      // Clamped before the conversion: corrupt data can make the sums huge.
      out[y * stride + x] = static_cast<uint16_t>(std::clamp(line[x], 0.0f, top));
    }
  }
}

void scaledQuantTable(int quality, int maxEntry, uint16_t table[64]) {
  quality = std::clamp(quality, 1, 100);
  int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  for (int k = 0; k < 64; ++k) {
    int entry = (kLuminance[k] * scale + 50) / 100;
    table[k] = static_cast<uint16_t>(std::clamp(entry, 1, maxEntry));
  }
}

int percentQuality(int qualityFactor) { return 100 - ((qualityFactor - 2) * 99 + 126) / 253; }

} // namespace vtjpeg
