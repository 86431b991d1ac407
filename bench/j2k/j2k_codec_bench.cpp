// Times the module's encode or decode of one frame, in process, through the same request path
// as the entry points, and writes the result so the caller can check it.
//
//   bench_j2k_codec encode RAW WIDTH HEIGHT COMPONENTS DEPTH OUT.j2k REPEATS THREADS [RATIO]
//   bench_j2k_codec decode J2K WIDTH HEIGHT COMPONENTS DEPTH OUT.raw REPEATS THREADS
//
// RAW holds the samples pixel by pixel (colour as R, G, B), one byte each up to 8 bits, else
// little-endian 16-bit words. THREADS 0 is the module's own choice. RATIO 0 (default) codes
// losslessly. Prints the fastest and the median time of the repeats in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "requests.h"

namespace {

struct Frame {
  uint32_t width, height, components, depth;
  uint32_t rawRowBytes() const { return width * components * (depth > 8 ? 2 : 1); }
};

std::vector<uint8_t> readFile(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const char *path, const uint8_t *data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// A bitmap record over rows padded to 4 bytes.
struct Bitmap {
  Bitmap(const Frame &f) {
    record.size = VTR_BITMAP_RECORD_SIZE;
    record.width = static_cast<int32_t>(f.width);
    record.height = static_cast<int32_t>(f.height);
    record.bitsPerPixel = static_cast<int32_t>(f.components * (f.depth > 8 ? 16 : 8));
    record.bytesPerLine = (f.rawRowBytes() + 3) / 4 * 4;
    record.viewPerspective = 1;
    record.colorOrder = VTR_ORDER_RGB;
    record.lowBit = record.highBit = -1;
    pixels.resize(size_t{record.bytesPerLine} * f.height);
    record.pixels = pixels.data();
  }
  struct_VANTRO_Bitmap record{};
  std::vector<uint8_t> pixels;
};

template <typename Work> void report(const char *what, int repeats, Work work) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (int result = work(); result != VTJ2K_OK) {
      std::fprintf(stderr, "%s failed: %d\n", what, result);
      std::exit(1);
    }
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%s min_ms=%.2f median_ms=%.2f\n", what, times.front(), times[times.size() / 2]);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 10) {
    std::fprintf(stderr,
                 "usage: %s encode|decode IN W H COMPONENTS DEPTH OUT REPEATS THREADS "
                 "[RATIO]\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const Frame frame{
      static_cast<uint32_t>(std::atoi(argv[3])), static_cast<uint32_t>(std::atoi(argv[4])),
      static_cast<uint32_t>(std::atoi(argv[5])), static_cast<uint32_t>(std::atoi(argv[6]))};
  const char *out = argv[7];
  const int repeats = std::max(1, std::atoi(argv[8]));
  const int threads = std::atoi(argv[9]);
  const int ratio = argc > 10 ? std::atoi(argv[10]) : 0;
  std::vector<uint8_t> input = readFile(argv[2]);
  Bitmap bitmap(frame);
  const int32_t bits = static_cast<int32_t>(frame.components * frame.depth);

  if (mode == "encode") {
    if (input.size() < size_t{frame.rawRowBytes()} * frame.height) {
      std::fprintf(stderr, "raw file too short\n");
      return 1;
    }
    for (uint32_t y = 0; y < frame.height; ++y) {
      std::copy_n(input.data() + size_t{y} * frame.rawRowBytes(), frame.rawRowBytes(),
                  bitmap.pixels.data() + size_t{y} * bitmap.record.bytesPerLine);
    }
    _tagFILEJ2KOPTIONS options;
    VtJ2kDefaultOptions(&options);
    if (ratio == 0) {
      options.compressionControl = 0;
    }
    VTJ2K_SAVE_REQUEST request{};
    report("encode", repeats, [&] {
      std::free(request.file.data);
      request = VTJ2K_SAVE_REQUEST{};
      request.size = VTJ2K_SAVE_REQUEST_SIZE;
      request.fileName = VTJ2K_MEMORY_FILE_NAME;
      request.file.growable = 1;
      request.bitmap = &bitmap.record;
      request.pixelBytes = bitmap.pixels.size();
      request.bitsPerPixel = bits;
      request.quality = ratio;
      request.options = &options;
      return vtj2k::runSave(&request, threads);
    });
    const bool written = writeFile(out, request.file.data, request.file.length);
    std::free(request.file.data);
    return written ? 0 : 1;
  }
  if (mode == "decode") {
    report("decode", repeats, [&] {
      VTJ2K_LOAD_REQUEST request{};
      request.size = VTJ2K_LOAD_REQUEST_SIZE;
      request.fileName = VTJ2K_MEMORY_FILE_NAME;
      request.file = {input.data(), static_cast<uint32_t>(input.size()),
                      static_cast<uint32_t>(input.size()), 0};
      request.bitmap = &bitmap.record;
      request.pixelBytes = bitmap.pixels.size();
      request.bitsPerPixel = bits;
      return vtj2k::runLoad(&request, threads);
    });
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < frame.height; ++y) {
      const uint8_t *row = bitmap.pixels.data() + size_t{y} * bitmap.record.bytesPerLine;
      raw.insert(raw.end(), row, row + frame.rawRowBytes());
    }
    return writeFile(out, raw.data(), raw.size()) ? 0 : 1;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
