// Reads every frame of a native DICOM file into a bitmap and inserts it at the end of a new
// data set coded as asked, then saves that: the insertion path from bitmaps to a multi-frame
// file. Prints the best time of several runs (load and save included) and the frame count:
// {"seconds": ..., "frames": ...}.
// usage: bench_insert FILE COMPRESSION OUT [RUNS]   (compression codes 0, 1, 2, 3, 6, 7)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>

namespace {

bool InsertAll(const char *input, int32_t compression, const char *output, uint32_t &frames) {
  VDicomDS source;
  if (source.LoadDS(input, 0) != VTDIC_OK)
    return false;
  frames = source.GetCountImage(nullptr);
  VDicomDS target;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    struct_VANTRO_Bitmap bitmap;
    VtrBitmapInit(&bitmap);
    uint16_t result = source.GetImage(nullptr, &bitmap, VTR_BITMAP_RECORD_SIZE, frame, 0, 0, 0,
                                      nullptr, nullptr);
    if (result == VTDIC_OK)
      result = target.InsertImage(nullptr, &bitmap, frame, compression, 1, 0, 10, 0, nullptr,
                                  nullptr);
    VtrBitmapFree(&bitmap);
    if (result != VTDIC_OK) {
      std::fprintf(stderr, "bench_insert: frame %u failed (%u)\n", frame, unsigned{result});
      return false;
    }
  }
  return target.SaveDS(output, VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR) ==
         VTDIC_OK;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_insert FILE COMPRESSION OUT [RUNS]\n");
    return 2;
  }
  const int32_t compression = std::atoi(argv[2]);
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
  double best = 1e300;
  uint32_t frames = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!InsertAll(argv[1], compression, argv[3], frames))
      return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("{\"seconds\": %.6f, \"frames\": %u}\n", best, frames);
  return 0;
}
