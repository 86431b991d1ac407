// Sequential DCT coding of one component: blocks of 8x8 samples (the right and bottom edges
// repeated into partial blocks), level shift, forward DCT, quantisation, then the DC difference
// and the AC run/size symbols of each block.
#include <vtmodules/jpeg.h>

#include <algorithm>
#include <cmath>

#include "bit_writer.h"
#include "dct.h"
#include "encoders.h"
#include "huffman.h"
#include "markers.h"

namespace vtjpeg {

namespace {

constexpr uint8_t kEndOfBlock = 0x00;
// Run 15 with size 0: fifteen zeros and a sixteenth in place of a value.
constexpr uint8_t kSixteenZeros = 0xF0;

// Quantised coefficients of every block, in zig-zag order.
std::vector<int16_t> quantisedBlocks(const SampleImage &image, const uint16_t quant[64],
                                     size_t &blockCount) {
  const Plane &plane = image.planes[0];
  // Rounds up to whole blocks: a width of 17 gives 3.
  const int blocksX = (image.width + 7) / 8;
  const int blocksY = (image.height + 7) / 8;
  const float levelShift = static_cast<float>(1 << (image.precision - 1));
  // Coefficients of 8 x 2^(P-1) are possible in theory; the limit keeps every DC difference in
  // 15 bits and every AC value in category P + 2, as T.81 allows.
  const float limit = static_cast<float>((1 << (image.precision + 2)) - 1);
  blockCount = static_cast<size_t>(blocksX) * blocksY;
  std::vector<int16_t> blocks(blockCount * 64);
  int16_t *out = blocks.data();
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx, out += 64) {
      float samples[64];
      for (int y = 0; y < 8; ++y) {
        // Clamps to the image's size, not the plane's, so padding in a larger plane is never
        // coded.
        const uint16_t *line = plane.row(std::min(by * 8 + y, image.height - 1));
        for (int x = 0; x < 8; ++x) {
          samples[y * 8 + x] = line[std::min(bx * 8 + x, image.width - 1)] - levelShift;
        }
      }
      float coefficients[64];
      forwardDct(samples, coefficients);
      for (int k = 0; k < 64; ++k) {
        // The samples, coefficients and quantiser steps are in natural order; only the output is
        // in zig-zag order.
        int natural = kZigzagToNatural[k];
        float q = std::round(coefficients[natural] / quant[natural]);
        // At 8 bits the limit is 1023, so a DC difference is at most 2046, which is category 11.
        // At 12 bits it is 16383, which still fits int16_t.
        out[k] = static_cast<int16_t>(std::clamp(q, -limit, limit));
      }
    }
  }
  return blocks;
}

// Calls sink.dc(magnitude) and sink.ac(symbol, magnitude) for every symbol in coding order.
template <typename Sink>
void forEachSymbol(const std::vector<int16_t> &blocks, size_t blockCount, Sink &sink) {
  // The prediction starts at 0, as the decoder's does, and is never reset because the stream has
  // no restart intervals.
  int32_t previousDc = 0;
  for (size_t b = 0; b < blockCount; ++b) {
    const int16_t *block = blocks.data() + b * 64;
    sink.dc(magnitude(block[0] - previousDc));
    previousDc = block[0];
    int run = 0;
    for (int k = 1; k < 64; ++k) {
      if (block[k] == 0) {
        ++run;
        continue;
      }
      // Long runs are split only once a non-zero value follows: 20 zeros give one sixteen-zeros
      // symbol and leave a run of 4. Zeros at the end of a block never come here and are covered
      // by the end-of-block symbol.
      for (; run > 15; run -= 16) {
        sink.ac(kSixteenZeros, Magnitude{0, 0});
      }
      Magnitude m = magnitude(block[k]);
      // The run fills the high four bits and the category the low four: run 2 with category 3 is
      // 0x23.
      sink.ac(static_cast<uint8_t>(run << 4 | m.category), m);
      run = 0;
    }
    // A block whose last coefficient is non-zero gets no end-of-block symbol, since a decoder
    // stops by itself after coefficient 63.
    if (run > 0) {
      sink.ac(kEndOfBlock, Magnitude{0, 0});
    }
  }
}

// The sink of the first pass. It must see the same symbols as SymbolWriter, because the tables are
// built from its counts and a symbol it missed could have no code.
struct SymbolCounter {
  uint64_t dcFrequencies[256] = {};
  uint64_t acFrequencies[256] = {};
  void dc(Magnitude m) { ++dcFrequencies[m.category]; }
  void ac(uint8_t symbol, Magnitude) { ++acFrequencies[symbol]; }
};

struct SymbolWriter {
  BitWriter &bits;
  const HuffmanCode &dcCode;
  const HuffmanCode &acCode;
  void put(const HuffmanCode &code, uint8_t symbol, Magnitude m) {
    // Code and magnitude bits go out in one call: code 101 with category 2 and bits 01 becomes
    // 10101, 5 bits long. A JPEG code has at most 16 bits and a category here is at most 15, so
    // the two fit in 32 bits.
    bits.put(uint32_t{code.code[symbol]} << m.category | m.bits, code.length[symbol] + m.category);
  }
  void dc(Magnitude m) { put(dcCode, static_cast<uint8_t>(m.category), m); }
  void ac(uint8_t symbol, Magnitude m) { put(acCode, symbol, m); }
};

} // namespace

int32_t encodeSequential(const SampleImage &image, int quality, std::vector<uint8_t> &out) {
  uint16_t quant[64];
  // Up to 8 bits of precision the steps are held to 255, so each fits in one byte.
  scaledQuantTable(quality, image.precision > 8 ? 32767 : 255, quant);
  size_t blockCount = 0;
  const std::vector<int16_t> blocks = quantisedBlocks(image, quant, blockCount);

  SymbolCounter counter;
  forEachSymbol(blocks, blockCount, counter);
  const HuffmanTable dcTable = optimalHuffmanTable(counter.dcFrequencies);
  const HuffmanTable acTable = optimalHuffmanTable(counter.acFrequencies);
  const HuffmanCode dcCode = huffmanCode(dcTable);
  const HuffmanCode acCode = huffmanCode(acTable);

  FrameHeader frame;
  // SOF1 is the extended sequential process, which allows 12-bit samples where baseline allows
  // only 8-bit ones.
  frame.marker = kSof1;
  frame.precision = image.precision;
  frame.width = image.width;
  frame.height = image.height;
  frame.componentCount = 1;
  frame.components[0].id = 1;
  ScanHeader scan;
  scan.componentCount = 1;
  scan.se = 63;

  SegmentWriter segments(out);
  segments.marker(kSoi);
  segments.quantTable(0, quant);
  segments.frameHeader(frame);
  segments.huffmanTable(0, 0, dcTable);
  segments.huffmanTable(1, 0, acTable);
  segments.scanHeader(scan, frame);
  BitWriter bits(out);
  SymbolWriter writer{bits, dcCode, acCode};
  forEachSymbol(blocks, blockCount, writer);
  // Both writers append to the same vector, so the last partial byte has to be out before the end
  // marker is added.
  bits.flush();
  segments.marker(kEoi);
  return VTJPEG_SUCCESS;
}

} // namespace vtjpeg
