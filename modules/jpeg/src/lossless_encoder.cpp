// Lossless coding with the first-order predictor: each difference is taken modulo 2^16 and sent
// as its magnitude category (0 to 16; 16 stands alone for 32768) and the category's bits.
#include <vtmodules/jpeg.h>

#include "bit_writer.h"
#include "encoders.h"
#include "huffman.h"
#include "markers.h"

namespace vtjpeg {

namespace {

// Calls sink(difference modulo 2^16) for every sample in coding order: pixel by pixel, the
// components of a pixel in turn.
template <typename Sink> void forEachDifference(const SampleImage &image, Sink &&sink) {
  const int32_t initial = 1 << (image.precision - 1);
  const size_t components = image.planes.size();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (size_t c = 0; c < components; ++c) {
        const Plane &plane = image.planes[c];
        const uint16_t *line = plane.row(y);
        int32_t prediction = x > 0 ? line[x - 1] : y > 0 ? plane.row(y - 1)[0] : initial;
        sink(static_cast<uint32_t>(line[x] - prediction) & 0xFFFF);
      }
    }
  }
}

Magnitude differenceMagnitude(uint32_t difference) {
  if (difference == 0x8000) {
    return {16, 0};
  }
  int32_t value = difference > 0x8000 ? static_cast<int32_t>(difference) - 0x10000
                                      : static_cast<int32_t>(difference);
  return magnitude(value);
}

} // namespace

int32_t encodeLossless(const SampleImage &image, std::vector<uint8_t> &out) {
  uint64_t frequencies[256] = {};
  forEachDifference(image, [&](uint32_t d) { ++frequencies[differenceMagnitude(d).category]; });
  const HuffmanTable table = optimalHuffmanTable(frequencies);
  const HuffmanCode code = huffmanCode(table);

  FrameHeader frame;
  frame.marker = kSof3;
  frame.precision = image.precision;
  frame.width = image.width;
  frame.height = image.height;
  frame.componentCount = static_cast<int>(image.planes.size());
  ScanHeader scan;
  scan.componentCount = frame.componentCount;
  scan.ss = 1; // predictor
  for (int i = 0; i < frame.componentCount; ++i) {
    frame.components[i].id = static_cast<uint8_t>(i + 1);
    scan.components[i].frameIndex = i;
  }

  SegmentWriter segments(out);
  segments.marker(kSoi);
  if (frame.componentCount == 3) {
    segments.noColourTransform();
  }
  segments.frameHeader(frame);
  segments.huffmanTable(0, 0, table);
  segments.scanHeader(scan, frame);
  BitWriter bits(out);
  forEachDifference(image, [&](uint32_t d) {
    Magnitude m = differenceMagnitude(d);
    int category = m.category == 16 ? 0 : m.category; // no bits follow category 16
    bits.put(uint32_t{code.code[m.category]} << category | m.bits,
             code.length[m.category] + category);
  });
  bits.flush();
  segments.marker(kEoi);
  return VTJPEG_SUCCESS;
}

} // namespace vtjpeg
