/*
 * Makes synthetic pictures, carries them through the codec and in and out of the file formats the
 * peer tools use, and measures how far two pictures differ. An Image is the common form: encode
 * lays it out as bitmap rows with toRows before calling the codec, and decode turns the codec's
 * rows back into an Image with fromRows. Both directions take stride, component count and sample
 * width from the same depth helpers, so they agree on the layout. The PNM and DICOM functions
 * convert the same Image for external programs, which run starts inside a scratch folder.
 */
#include "jpeg_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

#include "codec.h"

namespace jpegtest {

namespace fs = std::filesystem;

Image testImage(int width, int height, int components, int bits, uint32_t seed) {
  Image image{width, height, components, bits, {}};
  std::mt19937 random(seed);
  // For 8 bits this is 255 and the noise spans 0 to 15; the lower bound of 1 keeps some noise at
  // very small depths.
  const int top = (1 << bits) - 1;
  std::uniform_int_distribution<int> noise(0, std::max(1, top / 16));
  image.samples.resize(static_cast<size_t>(width) * height * components);
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        // The slope grows with the component, so the channels differ. At width 69, x 68, y 0,
        // component 0 and 8 bits the ramp is 68 * 3 * 255 / 138 = 376, which the modulo below
        // wraps to 120 before noise. The products are 64-bit because wide 16-bit images would
        // overflow int.
        int64_t ramp = (int64_t{x} * (c + 3) * top) / (2 * width) + (int64_t{y} * top) / (3 * height);
        image.samples[i++] = static_cast<uint16_t>((ramp + noise(random)) % (top + 1));
      }
    }
  }
  return image;
}

Image noiseImage(int width, int height, int components, int bits, uint32_t seed) {
  Image image{width, height, components, bits, {}};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(0, (1 << bits) - 1);
  image.samples.resize(static_cast<size_t>(width) * height * components);
  for (uint16_t &s : image.samples) {
    s = static_cast<uint16_t>(sample(random));
  }
  return image;
}

int componentsOf(int bitsPerPixel) {
  switch (bitsPerPixel) {
  case 24:
  case 48: return 3;
  case 32:
  case 64: return 4;
  default: return 1;
  }
}

namespace {

// A 12-bit sample takes a whole two-byte word; it is not packed.
int bytesPerSample(int bitsPerPixel) {
  return bitsPerPixel == 12 || bitsPerPixel == 16 || bitsPerPixel == 48 || bitsPerPixel == 64 ? 2
                                                                                              : 1;
}

} // namespace

size_t rowStride(int width, int bitsPerPixel) {
  size_t bytes = static_cast<size_t>(width) * componentsOf(bitsPerPixel) * bytesPerSample(bitsPerPixel);
  // Rounds up to a multiple of 4: 37 pixels at 24 bits are 111 bytes, giving a stride of 112.
  return (bytes + 3) / 4 * 4;
}

// The component count comes from the depth, not from the image, so the two must match: at() does
// no bounds check.
std::vector<uint8_t> toRows(const Image &image, int bitsPerPixel) {
  const size_t stride = rowStride(image.width, bitsPerPixel);
  const int bytes = bytesPerSample(bitsPerPixel);
  const int components = componentsOf(bitsPerPixel);
  std::vector<uint8_t> rows(stride * image.height, 0xA5); // padding must not matter
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < components; ++c) {
        uint16_t value = image.at(x, y, components - 1 - c);
        uint8_t *out = &rows[y * stride + (static_cast<size_t>(x) * components + c) * bytes];
        out[0] = static_cast<uint8_t>(value);
        if (bytes == 2) {
          out[1] = static_cast<uint8_t>(value >> 8);
        }
      }
    }
  }
  return rows;
}

Image fromRows(const std::vector<uint8_t> &rows, int width, int height, int bitsPerPixel,
               int bits) {
  const int components = componentsOf(bitsPerPixel);
  Image image{width, height, components, bits, {}};
  const size_t stride = rowStride(width, bitsPerPixel);
  const int bytes = bytesPerSample(bitsPerPixel);
  image.samples.resize(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        const uint8_t *in = &rows[y * stride + (static_cast<size_t>(x) * components + c) * bytes];
        // Mirrors the component index, undoing the reversal in toRows: for three components, byte
        // position 0 goes to component 2.
        image.samples[(static_cast<size_t>(y) * width + x) * components + (components - 1 - c)] =
            static_cast<uint16_t>(bytes == 2 ? in[0] | in[1] << 8 : in[0]);
      }
    }
  }
  return image;
}

int maxDifference(const Image &a, const Image &b) {
  if (a.width != b.width || a.height != b.height || a.components != b.components) {
    // Larger than any 16-bit sample difference, so mismatched shapes exceed every tolerance a test
    // could sensibly allow.
    return 1 << 20;
  }
  int largest = 0;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    largest = std::max(largest, std::abs(int{a.samples[i]} - int{b.samples[i]}));
  }
  return largest;
}

// Compares only the number of samples, not the shape. Empty input gets the huge value too, which
// also avoids dividing by zero.
double meanDifference(const Image &a, const Image &b) {
  if (a.samples.size() != b.samples.size() || a.samples.empty()) {
    return 1e9;
  }
  double sum = 0;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    sum += std::abs(int{a.samples[i]} - int{b.samples[i]});
  }
  return sum / static_cast<double>(a.samples.size());
}

int32_t decode(const std::vector<uint8_t> &stream, int width, int height, int bitsPerPixel,
               int bits, Image &out) {
  std::vector<uint8_t> rows(rowStride(width, bitsPerPixel) * height);
  int32_t result = vtjpeg::decodeImage(stream.data(), stream.size(), rows.data(), width, height,
                                       bitsPerPixel);
  // Filled even when decoding failed, so the result code has to be checked before the picture
  // means anything.
  out = fromRows(rows, width, height, bitsPerPixel, bits);
  return result;
}

int32_t encode(const Image &image, int bitsPerPixel, int quality, std::vector<uint8_t> &stream,
               uint32_t options) {
  std::vector<uint8_t> rows = toRows(image, bitsPerPixel);
  VtJpegBitmapHeader header{VTJPEG_BITMAP_HEADER_SIZE,
                            image.width,
                            -image.height,
                            1,
                            static_cast<uint16_t>(bitsPerPixel),
                            0,
                            static_cast<uint32_t>(rows.size()),
                            3780, // 96 dpi
                            3780,
                            0,
                            0};
  stream.clear();
  return vtjpeg::encodeImage(rows.data(), header, quality, options, stream);
}

std::vector<uint8_t> readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writePnm(const fs::path &path, const Image &image) {
  std::ostringstream header;
  header << (image.components == 3 ? "P6" : "P5") << "\n"
         << image.width << " " << image.height << "\n"
         << ((1 << image.bits) - 1) << "\n";
  std::string text = header.str();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (uint16_t sample : image.samples) {
    // PNM stores samples above 255 with the high byte first, the reverse of the bitmap rows and
    // DICOM frames.
    if (image.bits > 8) {
      bytes.push_back(static_cast<uint8_t>(sample >> 8));
    }
    bytes.push_back(static_cast<uint8_t>(sample));
  }
  writeFile(path, bytes);
}

// The sample width follows the file's maxval; bits is only recorded in the image.
Image readPnm(const fs::path &path, int bits) {
  std::vector<uint8_t> bytes = readFile(path);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream header(text);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  header >> magic >> width >> height >> maxval;
  // Extraction stops right after maxval, and exactly one whitespace byte separates it from the
  // samples. In "P5\n69 51\n255\n" that position is 12, so the data starts at 13.
  size_t offset = static_cast<size_t>(header.tellg()) + 1;
  Image image{width, height, magic == "P6" ? 3 : 1, bits, {}};
  const size_t count = static_cast<size_t>(width) * height * image.components;
  const int bytesPer = maxval > 255 ? 2 : 1;
  if (bytes.size() < offset + count * bytesPer) {
    throw std::runtime_error("short PNM " + path.string());
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *p = &bytes[offset + i * bytesPer];
    image.samples.push_back(static_cast<uint16_t>(bytesPer == 2 ? p[0] << 8 | p[1] : p[0]));
  }
  return image;
}

std::vector<uint8_t> dicomFrameBytes(const Image &image) {
  std::vector<uint8_t> bytes;
  for (uint16_t sample : image.samples) {
    bytes.push_back(static_cast<uint8_t>(sample));
    if (image.bits > 8) {
      bytes.push_back(static_cast<uint8_t>(sample >> 8));
    }
  }
  return bytes;
}

Image fromDicomFrameBytes(const std::vector<uint8_t> &bytes, int width, int height, int components,
                          int bits) {
  Image image{width, height, components, bits, {}};
  const size_t count = static_cast<size_t>(width) * height * components;
  const int bytesPer = bits > 8 ? 2 : 1;
  // Short input ends the loop early, leaving fewer samples than the dimensions call for;
  // meanDifference against a full image then returns 1e9.
  for (size_t i = 0; i < count && (i + 1) * bytesPer <= bytes.size(); ++i) {
    image.samples.push_back(
        static_cast<uint16_t>(bytesPer == 2 ? bytes[2 * i] | bytes[2 * i + 1] << 8 : bytes[i]));
  }
  return image;
}

// path_ is read from folder_, which must therefore stay declared before it in the class.
ScratchDir::ScratchDir() : path_(folder_.Path()) {
  if (path_.empty()) {
    throw std::runtime_error("mkdtemp failed");
  }
}

int run(const ScratchDir &dir, const std::string &command) {
  // The parentheses make the redirection cover every part of a command chained with &&. Appending
  // keeps the output of earlier runs in the same folder.
  std::string line = "cd '" + dir.path().string() + "' && ( " + command + " ) >>log.txt 2>&1";
  int status = std::system(line.c_str());
  // A shell that did not exit normally gives -1, which cannot be confused with a real exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string dicomFrames() {
  // Only the start of a command line: callers append the arguments, beginning with a space. The
  // quotes keep a source path containing spaces in one piece.
  return std::string("/usr/bin/python3 '") + VTDIC_SOURCE_DIR + "/tests/jpeg/dicom_frames.py'";
}

} // namespace jpegtest
