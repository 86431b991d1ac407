// Prints the image description of a file's root-level pixel data as the interop checks read
// it, and writes each frame's stored bytes to OUT_DIR/frame<N>.bin.
//
// usage: vtdic_image FILE OUT_DIR
// Output lines: "result <code>", then "<field> <value>" lines and "frames <count>".
// Exit status 0, or 1 when the file cannot be loaded or a frame cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include <vtdic.h>

namespace {

_DICOMELEMENT *RootPixelData(VDicomDS &ds) {
  for (_DICOMELEMENT *walk = ds.GetFirstElement(nullptr, 1, 1); walk;
       walk = ds.GetNextElement(walk, 1, 1))
    if (walk->tag == VTDIC_TAG(0x7FE0, 0x0010))
      return walk;
  return nullptr;
}

bool WriteFrame(VDicomDS &ds, _DICOMELEMENT *pixels, int32_t frame, const std::string &folder) {
  uint32_t size = 0;
  if (ds.GetFrameBinaryData(pixels, frame, nullptr, &size) != VTDIC_OK)
    return false;
  std::vector<uint8_t> bytes(size);
  if (ds.GetFrameBinaryData(pixels, frame, bytes.data(), &size) != VTDIC_OK)
    return false;
  const std::string path = folder + "/frame" + std::to_string(frame) + ".bin";
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vtdic_image FILE OUT_DIR\n");
    return 2;
  }
  VDicomDS ds;
  if (uint16_t result = ds.LoadDS(argv[1], 0)) {
    std::printf("load %u\n", result);
    return 1;
  }
  _DICOMELEMENT *pixels = RootPixelData(ds);
  _DICOMIMAGE image{};
  const uint16_t result = pixels ? ds.GetInfoImage(pixels, &image, 0) : uint16_t{VTDIC_ERR_FRAME};
  std::printf("result %u\n", result);
  if (result != VTDIC_OK)
    return 0;
  std::printf("rows %d\ncolumns %d\nsamples %d\nallocated %d\nstored %d\nhigh %d\n", image.rows,
              image.columns, image.samplesPerPixel, image.bitsAllocated, image.bitsStored,
              image.highBit);
  std::printf("representation %d\nplanar %d\nphotometric %s\nframes %d\n",
              image.pixelRepresentation, image.planarConfiguration, image.photometricText,
              image.frameCount);
  for (int32_t frame = 0; frame < image.frameCount; ++frame)
    if (!WriteFrame(ds, pixels, frame, argv[2])) {
      std::printf("frame %d unreadable\n", frame);
      return 1;
    }
  return 0;
}
