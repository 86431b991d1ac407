// Decodes every frame of a DICOM file to its stored samples, as GetImage and a change of
// transfer syntax do, and prints the best time of several runs (load included) with the frame
// count and a checksum of the samples: {"seconds": ..., "frames": ..., "checksum": ...}.
// usage: bench_decode FILE [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vtdic.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_decode FILE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  double best = 1e300;
  uint64_t checksum = 0;
  uint32_t frames = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    VDicomDS ds;
    if (uint16_t result = ds.LoadDS(argv[1], 0)) {
      std::fprintf(stderr, "bench_decode: %s: load failed (%u)\n", argv[1], unsigned{result});
      return 1;
    }
    _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
    _IMAGEINFO info;
    if (!pixelData || vtdic::imaging::Describe(ds, pixelData, info, false) != VTDIC_OK)
      return 1;
    checksum = 0;
    frames = static_cast<uint32_t>(info.frameCount);
    std::vector<uint8_t> native;
    for (uint32_t frame = 0; frame < frames; ++frame) {
      if (uint16_t result =
              vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, frame, native)) {
        std::fprintf(stderr, "bench_decode: frame %u failed (%u)\n", frame, unsigned{result});
        return 1;
      }
      for (size_t i = 0; i < native.size(); i += 4099)
        checksum = checksum * 31 + native[i];
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("{\"seconds\": %.6f, \"frames\": %u, \"checksum\": %llu}\n", best, frames,
              static_cast<unsigned long long>(checksum));
  return 0;
}
