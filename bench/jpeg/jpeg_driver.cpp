// Times the JPEG module's codec in-process on one frame, for bench/jpeg/run_bench.py:
//   jpeg_driver decode <stream> <width> <height> <bits per pixel> <repeats>
//   jpeg_driver encode <native frame> <width> <height> <bits per pixel> <quality> <repeats>
// The native frame holds the samples as DICOM stores them (little-endian words above 8 bits).
// Prints the median and the best time of one call in milliseconds; the first call is a warm-up,
// unless repeats is 0 (one call, timed: the whole-process measurement).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec.h"

namespace {

std::vector<uint8_t> readFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

size_t rowStride(int width, int bitsPerPixel) {
  int bytesPerPixel = bitsPerPixel == 12 ? 2 : bitsPerPixel / 8;
  return (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
}

template <typename Call> int timeCalls(int repeats, Call call) {
  std::vector<double> times;
  for (int i = 0; i <= repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    int32_t result = call();
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (result != VTJPEG_SUCCESS) {
      std::fprintf(stderr, "codec result %d\n", result);
      return 1;
    }
    if (i > 0 || repeats == 0) {
      times.push_back(elapsed.count());
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f %.3f\n", times[times.size() / 2], times.front());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: see the head of jpeg_driver.cpp\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::vector<uint8_t> input = readFile(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const int bitsPerPixel = std::atoi(argv[5]);
  const size_t stride = rowStride(width, bitsPerPixel);
  std::vector<uint8_t> rows(stride * height);

  if (mode == "decode") {
    return timeCalls(std::atoi(argv[6]), [&] {
      return vtjpeg::decodeImage(input.data(), input.size(), rows.data(), width, height,
                                 bitsPerPixel);
    });
  }
  if (mode == "encode" && argc >= 8) {
    // Native rows have no padding; the caller's rows are padded to 4 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * (bitsPerPixel == 12 ? 2 : bitsPerPixel / 8);
    for (int y = 0; y < height && (y + 1) * rowBytes <= input.size(); ++y) {
      std::memcpy(rows.data() + y * stride, input.data() + y * rowBytes, rowBytes);
    }
    VtJpegBitmapHeader header{VTJPEG_BITMAP_HEADER_SIZE,
                              width,
                              -height,
                              1,
                              static_cast<uint16_t>(bitsPerPixel),
                              0,
                              static_cast<uint32_t>(rows.size()),
                              0,
                              0,
                              0,
                              0};
    const int quality = std::atoi(argv[6]);
    std::vector<uint8_t> stream;
    return timeCalls(std::atoi(argv[7]), [&] {
      stream.clear();
      return vtjpeg::encodeImage(rows.data(), header, quality, 0, stream);
    });
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
