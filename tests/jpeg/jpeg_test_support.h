// Shared pieces of the JPEG module tests: test images, the caller's row layouts (written here
// independently of the module), files, and running the peer tools.
#ifndef JPEG_TEST_SUPPORT_H
#define JPEG_TEST_SUPPORT_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace jpegtest {

// Samples interleaved in stream component order (R, G, B for colour).
struct Image {
  int width = 0;
  int height = 0;
  int components = 1;
  int bits = 8; // sample precision
  std::vector<uint16_t> samples;

  uint16_t at(int x, int y, int c) const {
    return samples[(static_cast<size_t>(y) * width + x) * components + c];
  }
};

// Gradients with noise over the whole sample range: compressible, but with every bit in use.
Image testImage(int width, int height, int components, int bits, uint32_t seed);
// Uniform noise: no coder can shrink it.
Image noiseImage(int width, int height, int components, int bits, uint32_t seed);

// The module's row layout for a depth: rows top-down padded to 4 bytes, components last first,
// 16-bit little-endian words above 8 bits.
size_t rowStride(int width, int bitsPerPixel);
std::vector<uint8_t> toRows(const Image &image, int bitsPerPixel);
Image fromRows(const std::vector<uint8_t> &rows, int width, int height, int bitsPerPixel, int bits);
int componentsOf(int bitsPerPixel);

int maxDifference(const Image &a, const Image &b);
double meanDifference(const Image &a, const Image &b);

// Through the module's codec: VTJPEG_* results.
int32_t decode(const std::vector<uint8_t> &stream, int width, int height, int bitsPerPixel,
               int bits, Image &out);
int32_t encode(const Image &image, int bitsPerPixel, int quality, std::vector<uint8_t> &stream,
               uint32_t options = 0);

std::vector<uint8_t> readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);

// PGM / PPM with maxval 2^bits - 1 (16-bit big-endian samples above 8 bits).
void writePnm(const std::filesystem::path &path, const Image &image);
Image readPnm(const std::filesystem::path &path, int bits);
// The frame's bytes as a native DICOM frame holds them (words little-endian).
std::vector<uint8_t> dicomFrameBytes(const Image &image);
Image fromDicomFrameBytes(const std::vector<uint8_t> &bytes, int width, int height, int components,
                          int bits);

// A folder of its own for one test, removed with the object; throws when none can be made.
class ScratchDir {
public:
  ScratchDir();
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }
  const std::filesystem::path &path() const { return path_; }

private:
  TempFolder folder_;
  std::filesystem::path path_;
};

// Runs a shell command in a folder, output into log.txt there; the exit status.
int run(const ScratchDir &dir, const std::string &command);
// The DICOM frame helper script with Debian's python.
std::string dicomFrames();

} // namespace jpegtest

#endif
