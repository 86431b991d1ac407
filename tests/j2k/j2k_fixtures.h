// Shared pieces of the JPEG 2000 module tests: sample images, bitmaps over their own pixel
// blocks, calls of the entry points, and files for OpenJPEG's command-line tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "entry_points.h"
#include "temp_folder.h"

namespace j2ktest {

// Sample values of an image, pixel by pixel, components in red, green, blue order.
struct Samples {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t components = 1;
  uint32_t depth = 8;
  bool isSigned = false;
  std::vector<int32_t> values;

  int32_t minValue() const { return isSigned ? -(1 << (depth - 1)) : 0; }
  int32_t maxValue() const { return isSigned ? (1 << (depth - 1)) - 1 : (1 << depth) - 1; }
  int32_t &at(uint32_t x, uint32_t y, uint32_t c) {
    return values[(size_t{y} * width + x) * components + c];
  }
};

// Gradients with noise over the whole range, the extreme values included.
Samples patternSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth,
                       bool isSigned, uint32_t seed = 1);
// Uniform noise: nothing for the coder to exploit.
Samples noiseSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth,
                     bool isSigned, uint32_t seed = 7);
// A smooth image with a little grain, as lossy coding expects.
Samples smoothSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth);

// A bitmap record over a pixel block of its own, rows padded to 4 bytes. Samples go in and out
// as a DICOM frame holds them: two's complement in the low bits of bytes or little-endian words.
class TestBitmap {
public:
  TestBitmap(uint32_t width, uint32_t height, int32_t bitsPerPixel,
             int32_t colorOrder = VTR_ORDER_RGB);
  TestBitmap(const Samples &samples, int32_t colorOrder = VTR_ORDER_RGB);

  struct_VANTRO_Bitmap record{};
  std::vector<uint8_t> pixels;

  uint32_t components() const { return record.bitsPerPixel > 16 ? 3 : 1; }
  uint32_t bytesPerSample() const {
    return record.bitsPerPixel == 8 || record.bitsPerPixel == 24 ? 1 : 2;
  }
  void store(const Samples &samples);
  Samples load(uint32_t depth, bool isSigned) const;
};

// Container depth of a bitmap for samples of this layout.
int32_t bitmapBitsFor(uint32_t components, uint32_t depth);

struct Encoded {
  int result = 0;
  std::vector<uint8_t> bytes;
};

_tagFILEJ2KOPTIONS defaultOptions();
_tagFILEJ2KOPTIONS losslessOptions();
// fltSave into a growable memory file.
Encoded encode(const TestBitmap &bitmap, int32_t bitsPerPixel, bool isSigned,
               const _tagFILEJ2KOPTIONS &options, int32_t quality = 0);
Encoded encodeLossless(const Samples &samples);
// fltLoad of the bytes into the bitmap.
int decode(const std::vector<uint8_t> &bytes, TestBitmap &bitmap, int32_t bitsPerPixel,
           int32_t *isSigned = nullptr);
// Decodes into a bitmap made for the samples' layout; the result and the samples read back.
int decodeAs(const std::vector<uint8_t> &bytes, const Samples &like, Samples &decoded);

// A fresh folder removed with its content at the end of the test; throws when none can be made.
class TempDir {
public:
  TempDir();
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  TempFolder folder_;
  std::filesystem::path path_;
};

// Files as opj_compress reads them and opj_decompress writes them: PGM/PPM for unsigned samples,
// planar little-endian raw (.rawl) for signed ones. The extension comes from the samples.
std::string peerExtension(const Samples &samples);
void writePeerImage(const std::filesystem::path &file, const Samples &samples);
Samples readPeerImage(const std::filesystem::path &file, const Samples &like);
// The raw format's -F argument for opj_compress.
std::string peerRawFormat(const Samples &samples);

// Runs a command line through the shell, its output discarded; its exit status.
int run(const std::string &command);
std::vector<uint8_t> readFile(const std::filesystem::path &file);
void writeFile(const std::filesystem::path &file, const std::vector<uint8_t> &bytes);

} // namespace j2ktest
