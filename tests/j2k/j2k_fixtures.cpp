/*
 * Builds test images, turns them into the module's bitmaps and peer image files, and drives both
 * codecs so that results can be compared sample by sample. Samples is the common form: interleaved
 * by pixel, top row first, red before blue, signed values as plain negative integers. An image
 * passes through a TestBitmap to fltSave or fltLoad, or through a file to a command-line tool run
 * by the shell, and comes back as Samples. Each converter therefore undoes its target's byte
 * order, channel order and sign handling. The generators use seeded random numbers.
 */
#include "j2k_fixtures.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace j2ktest {

namespace {

Samples blank(uint32_t width, uint32_t height, uint32_t components, uint32_t depth, bool isSigned) {
  Samples s;
  s.width = width;
  s.height = height;
  s.components = components;
  s.depth = depth;
  s.isSigned = isSigned;
  s.values.resize(size_t{width} * height * components);
  return s;
}

// Rows are padded to a multiple of 4 bytes, and 12-bit pixels take up 16 bits each. Three 8-bit
// pixels give (24 + 31) / 32 * 4 = 4 bytes, one of them padding.
uint32_t bytesPerLine(uint32_t width, int32_t bitsPerPixel) {
  return (width * static_cast<uint32_t>(bitsPerPixel == 12 ? 16 : bitsPerPixel) + 31) / 32 * 4;
}

uint32_t peerBytes(const Samples &s) { return s.depth > 8 ? 2 : 1; }

} // namespace

// A ramp across and down the image plus noise of 0 to 63, wrapped into the value range, so there
// are both smooth stretches and sharp jumps. The vertical slope grows with the component number,
// which makes a swapped channel visible. The image needs at least one sample.
Samples patternSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth,
                       bool isSigned, uint32_t seed) {
  Samples s = blank(width, height, components, depth, isSigned);
  std::mt19937 random(seed);
  // 64-bit arithmetic keeps the products below from overflowing. For 12 bits the span is 4096
  // whether signed or not; adding minValue() after the modulo moves 0..4095 to -2048..2047 for
  // signed samples.
  const int64_t span = int64_t{s.maxValue()} - s.minValue() + 1;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < components; ++c) {
        const int64_t ramp = (int64_t{x} * span / width + int64_t{y} * span / height * (c + 1));
        const int64_t noise = static_cast<int64_t>(random() % 64);
        s.at(x, y, c) = static_cast<int32_t>(s.minValue() + (ramp + noise) % span);
      }
    }
  }
  // Both ends of the range are forced in, so clipping or a sign error at the extremes shows up. In
  // a one-sample image the maximum wins.
  s.values.front() = s.minValue();
  s.values.back() = s.maxValue();
  return s;
}

Samples noiseSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth,
                     bool isSigned, uint32_t seed) {
  Samples s = blank(width, height, components, depth, isSigned);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> value(s.minValue(), s.maxValue());
  for (int32_t &v : s.values) {
    v = value(random);
  }
  return s;
}

Samples smoothSamples(uint32_t width, uint32_t height, uint32_t components, uint32_t depth) {
  Samples s = blank(width, height, components, depth, false);
  const double top = s.maxValue();
  std::mt19937 random(5);
  // The wave itself stays within 0.1 to 0.9 of full scale, so this grain rarely reaches the clamp
  // below.
  std::normal_distribution<double> grain(0, 0.01);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < components; ++c) {
        const double wave = std::sin(x * 0.05 + c) * std::cos(y * 0.07) * 0.4 + 0.5 + grain(random);
        s.at(x, y, c) = static_cast<int32_t>(std::lround(std::clamp(wave, 0.0, 1.0) * top));
      }
    }
  }
  return s;
}

// Storage bits, not significant bits: three 12-bit components need 48 here, while the codec calls
// are given 3 * 12 = 36.
int32_t bitmapBitsFor(uint32_t components, uint32_t depth) {
  return (components == 3 ? 3 : 1) * (depth > 8 ? 16 : 8);
}

TestBitmap::TestBitmap(uint32_t width, uint32_t height, int32_t bitsPerPixel, int32_t colorOrder) {
  record.size = VTR_BITMAP_RECORD_SIZE;
  record.width = static_cast<int32_t>(width);
  record.height = static_cast<int32_t>(height);
  record.bitsPerPixel = bitsPerPixel;
  record.bytesPerLine = bytesPerLine(width, bitsPerPixel);
  record.flags = VTR_BITMAP_ALLOCATED;
  record.viewPerspective = 1;
  // The caller's colour order counts only above 16 bits per pixel; smaller bitmaps hold a single
  // grey sample.
  record.colorOrder = bitsPerPixel > 16 ? colorOrder : (bitsPerPixel > 8 ? VTR_ORDER_GRAY16 : 0);
  record.lowBit = -1;
  record.highBit = -1;
  pixels.assign(size_t{record.bytesPerLine} * height, 0);
  // The record borrows the vector's storage, so resizing pixels later would leave this pointer
  // stale.
  record.pixels = pixels.data();
}

TestBitmap::TestBitmap(const Samples &samples, int32_t colorOrder)
    : TestBitmap(samples.width, samples.height, bitmapBitsFor(samples.components, samples.depth),
                 colorOrder) {
  store(samples);
}

// Writes rows from the start of the block downwards without consulting viewPerspective, lowBit or
// the signed flag; tests of those conventions fill the pixels themselves. The samples must not
// exceed the bitmap's size.
void TestBitmap::store(const Samples &samples) {
  const uint32_t bytes = bytesPerSample();
  const bool bgr = components() == 3 && record.colorOrder == VTR_ORDER_BGR;
  for (uint32_t y = 0; y < samples.height; ++y) {
    uint8_t *row = pixels.data() + size_t{y} * record.bytesPerLine;
    for (uint32_t x = 0; x < samples.width; ++x) {
      for (uint32_t c = 0; c < samples.components; ++c) {
        const uint32_t slot = bgr ? 2 - c : c;
        // Negative values keep their two's complement bits: -2048 becomes 0xF800, stored as 00 F8.
        const auto word = static_cast<uint32_t>(
            samples.values[(size_t{y} * samples.width + x) * samples.components + c]);
        uint8_t *p = row + (size_t{x} * samples.components + slot) * bytes;
        p[0] = static_cast<uint8_t>(word);
        if (bytes == 2) {
          p[1] = static_cast<uint8_t>(word >> 8);
        }
      }
    }
  }
}

Samples TestBitmap::load(uint32_t depth, bool isSigned) const {
  const uint32_t width = static_cast<uint32_t>(record.width);
  const uint32_t height = static_cast<uint32_t>(record.height);
  Samples s = blank(width, height, components(), depth, isSigned);
  const uint32_t bytes = bytesPerSample();
  const bool bgr = components() == 3 && record.colorOrder == VTR_ORDER_BGR;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t *row = pixels.data() + size_t{y} * record.bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < s.components; ++c) {
        const uint32_t slot = bgr ? 2 - c : c;
        const uint8_t *p = row + (size_t{x} * s.components + slot) * bytes;
        const uint32_t word = bytes == 2 ? uint32_t{p[0]} | uint32_t{p[1]} << 8 : p[0];
        // Bits above the depth are dropped, then the sample's top bit is moved to bit 31 and
        // shifted back arithmetically to spread the sign. At depth 12, 0x800 becomes 0x80000000
        // and then -2048. A test that cares about the upper bits has to read the raw words.
        const uint32_t shift = 32 - depth;
        const uint32_t masked = word & ((1u << depth) - 1);
        s.at(x, y, c) = isSigned ? static_cast<int32_t>(masked << shift) >> shift
                                 : static_cast<int32_t>(masked);
      }
    }
  }
  return s;
}

_tagFILEJ2KOPTIONS defaultOptions() {
  _tagFILEJ2KOPTIONS options;
  VtJ2kDefaultOptions(&options);
  return options;
}

_tagFILEJ2KOPTIONS losslessOptions() {
  _tagFILEJ2KOPTIONS options = defaultOptions();
  options.compressionControl = 0;
  return options;
}

// The result is handed back unchecked, so callers can also expect failures.
Encoded encode(const TestBitmap &bitmap, int32_t bitsPerPixel, bool isSigned,
               const _tagFILEJ2KOPTIONS &options, int32_t quality) {
  VTJ2K_SAVE_REQUEST request{};
  request.size = VTJ2K_SAVE_REQUEST_SIZE;
  request.fileName = VTJ2K_MEMORY_FILE_NAME;
  // The request starts with no buffer; the module allocates one and this function owns it
  // afterwards. The bytes are copied out before the free, and with a null buffer of length 0 both
  // steps do nothing.
  request.file.growable = 1;
  request.bitmap = &bitmap.record;
  request.pixelBytes = bitmap.pixels.size();
  request.bitsPerPixel = bitsPerPixel;
  request.isSigned = isSigned ? 1 : 0;
  request.quality = quality;
  request.options = &options;
  Encoded encoded;
  encoded.result = fltSave(&request);
  encoded.bytes.assign(request.file.data, request.file.data + request.file.length);
  std::free(request.file.data);
  return encoded;
}

Encoded encodeLossless(const Samples &samples) {
  const TestBitmap bitmap(samples);
  return encode(bitmap, static_cast<int32_t>(samples.depth * samples.components), samples.isSigned,
                losslessOptions());
}

// bitsPerPixel counts the significant bits asked of the stream, which may be fewer than the bitmap
// stores. isSigned, if given, is set whatever the result.
int decode(const std::vector<uint8_t> &bytes, TestBitmap &bitmap, int32_t bitsPerPixel,
           int32_t *isSigned) {
  std::vector<uint8_t> copy = bytes; // the module reads through a non-const record
  VTJ2K_LOAD_REQUEST request{};
  request.size = VTJ2K_LOAD_REQUEST_SIZE;
  request.fileName = VTJ2K_MEMORY_FILE_NAME;
  request.file.data = copy.data();
  request.file.length = static_cast<uint32_t>(copy.size());
  request.file.capacity = request.file.length;
  request.bitmap = &bitmap.record;
  request.pixelBytes = bitmap.pixels.size();
  request.bitsPerPixel = bitsPerPixel;
  const int result = fltLoad(&request);
  if (isSigned != nullptr) {
    *isSigned = request.isSigned;
  }
  return result;
}

// decoded is filled even when decoding fails, from a bitmap that began as zeros, so check the
// result first.
int decodeAs(const std::vector<uint8_t> &bytes, const Samples &like, Samples &decoded) {
  TestBitmap bitmap(like.width, like.height, bitmapBitsFor(like.components, like.depth));
  const int result = decode(bytes, bitmap, static_cast<int32_t>(like.depth * like.components));
  decoded = bitmap.load(like.depth, like.isSigned);
  return result;
}

// path_ is initialised from folder_, so folder_ must be declared first in the class. An empty path
// would make the tests write into the current directory, hence the exception.
TempDir::TempDir() : path_(folder_.Path()) {
  if (path_.empty()) {
    throw std::runtime_error("mkdtemp failed");
  }
}

// PNM has no negative samples, so signed images travel as raw files, whose layout the tool must be
// told through peerRawFormat.
std::string peerExtension(const Samples &s) {
  return s.isSigned ? ".rawl" : (s.components == 3 ? ".ppm" : ".pgm");
}

std::string peerRawFormat(const Samples &s) {
  return std::to_string(s.width) + "," + std::to_string(s.height) + "," +
         std::to_string(s.components) + "," + std::to_string(s.depth) + "," +
         (s.isSigned ? "s" : "u");
}

// PNM: interleaved, big-endian above 8 bits. Raw: planar, little-endian 16-bit words above 8
// bits; opj_compress takes them sign-extended, opj_decompress writes them masked to the depth.
void writePeerImage(const std::filesystem::path &file, const Samples &s) {
  std::vector<uint8_t> bytes;
  const uint32_t width = peerBytes(s);
  auto put = [&](uint32_t word, bool bigEndian) {
    if (width == 2) {
      bytes.push_back(static_cast<uint8_t>(bigEndian ? word >> 8 : word));
      bytes.push_back(static_cast<uint8_t>(bigEndian ? word : word >> 8));
    } else {
      bytes.push_back(static_cast<uint8_t>(word));
    }
  };
  if (s.isSigned) {
    for (uint32_t c = 0; c < s.components; ++c) {
      // Starting at c and stepping by the component count picks one component out of the
      // interleaved values, giving one plane after another.
      for (size_t i = c; i < s.values.size(); i += s.components) {
        put(static_cast<uint32_t>(s.values[i]), false);
      }
    }
  } else {
    const std::string header = std::string(s.components == 3 ? "P6" : "P5") + "\n" +
                               std::to_string(s.width) + " " + std::to_string(s.height) + "\n" +
                               std::to_string(s.maxValue()) + "\n";
    bytes.assign(header.begin(), header.end());
    for (int32_t v : s.values) {
      put(static_cast<uint32_t>(v), true);
    }
  }
  writeFile(file, bytes);
}

// Size, depth and sign come from like; the numbers in a PNM header are skipped, not compared. A
// file with too few bytes throws, while surplus bytes are ignored.
Samples readPeerImage(const std::filesystem::path &file, const Samples &like) {
  const std::vector<uint8_t> bytes = readFile(file);
  Samples s = blank(like.width, like.height, like.components, like.depth, like.isSigned);
  const uint32_t width = peerBytes(s);
  size_t at = 0;
  if (!s.isSigned) { // skip the magic, the size, the maximum value (and comment lines)
    int fields = 0;
    while (fields < 4 && at < bytes.size()) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') {
          ++at;
        }
      } else if (!std::isspace(bytes[at])) {
        while (at < bytes.size() && !std::isspace(bytes[at])) {
          ++at;
        }
        ++fields;
      }
      // After the fourth field this steps over exactly one whitespace byte, because the next byte
      // is already pixel data and may itself look like whitespace. For "P5\n3 1\n255\n" the loop
      // ends with at = 11.
      ++at;
    }
  }
  const size_t needed = s.values.size() * width;
  if (bytes.size() < at + needed) {
    throw std::runtime_error("peer image too short: " + file.string());
  }
  auto get = [&](size_t index, bool bigEndian) {
    const uint8_t *p = bytes.data() + at + index * width;
    return width == 1 ? uint32_t{p[0]}
                      : (bigEndian ? uint32_t{p[0]} << 8 | p[1] : uint32_t{p[1]} << 8 | p[0]);
  };
  const uint32_t shift = 32 - s.depth;
  for (uint32_t c = 0; c < s.components; ++c) {
    for (size_t pixel = 0; pixel < s.values.size() / s.components; ++pixel) {
      const size_t i = pixel * s.components + c;
      if (s.isSigned) {
        // Planes follow each other: with 2 pixels and 3 components, component 1 of pixel 0 is word
        // 1 * 2 + 0 = 2.
        const uint32_t word = get(c * (s.values.size() / s.components) + pixel, false);
        // The tool's words are masked to the depth, so the sign has to be restored: 0xFFF at depth
        // 12 becomes -1.
        s.values[i] = static_cast<int32_t>(word << shift) >> shift;
      } else {
        s.values[i] = static_cast<int32_t>(get(i, true));
      }
    }
  }
  return s;
}

// Yields the shell's exit status, so a missing tool shows as 127, and -1 if the shell did not exit
// normally. The tool's output is discarded.
int run(const std::string &command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened reads as empty, which readPeerImage then reports as too short.
std::vector<uint8_t> readFile(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is flushed and closed on return, so a tool started next finds the data in place.
// Write errors are not reported here.
void writeFile(const std::filesystem::path &file, const std::vector<uint8_t> &bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

} // namespace j2ktest
