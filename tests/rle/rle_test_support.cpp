/*
 * Makes repeatable inputs for the codec tests: native frames from a layout, a pattern and a seed,
 * and coded frames assembled without the encoder. Native frames start interleaved, and ToPlanar
 * rearranges them for comparisons with planar data. For coded frames, FrameOfSegments works out
 * the offsets and leaves the header to AssembleFrame, which can also be called directly with a
 * header that disagrees with its segments.
 */
#include "rle_test_support.h"

#include <random>

namespace rletest {

std::vector<uint8_t> MakeFrame(const vtdic::RleFrameLayout &layout, Pattern pattern,
                               uint32_t seed) {
  const size_t size = static_cast<size_t>(vtdic::RleNativeFrameSize(layout));
  std::vector<uint8_t> frame(size);
  // The standard fixes the sequence of mt19937, so a seed gives the same frame on every platform.
  std::mt19937 random(seed);
  switch (pattern) {
  case Pattern::kAllEqual:
    for (size_t i = 0; i < size; ++i)
      frame[i] = static_cast<uint8_t>(0xA5 + seed);
    break;
  case Pattern::kAllDifferent:
    // Each byte of a sample differs from the same byte of the sample before it.
    for (size_t i = 0; i < size; ++i)
      frame[i] = static_cast<uint8_t>(i * 7 + i / 3 + seed);
    break;
  case Pattern::kMixedRuns: {
    const size_t sampleBytes = layout.bitsAllocated / 8u;
    size_t i = 0;
    while (i < size) {
      // Run lengths in samples. 127, 128 and 129 lie around 128, the longest run one RLE packet
      // can code; 300 needs several packets.
      static const uint32_t kLengths[] = {1, 2, 3, 1, 4, 2, 2, 127, 128, 129, 300, 1, 5};
      const uint32_t length = kLengths[random() % (sizeof kLengths / sizeof kLengths[0])];
      std::vector<uint8_t> sample(sampleBytes);
      for (uint8_t &b : sample)
        b = static_cast<uint8_t>(random() % 4); // few values: neighbouring runs may meet
      // k counts bytes: a run of 3 two-byte samples writes 6, repeating the sample's two bytes.
      // The last run is cut where the frame ends.
      for (uint32_t k = 0; k < length * sampleBytes && i < size; ++k)
        frame[i++] = sample[k % sampleBytes];
    }
    break;
  }
  case Pattern::kNoise:
    for (uint8_t &b : frame)
      b = static_cast<uint8_t>(random());
    break;
  }
  return frame;
}

// Bytes within a sample keep their order. With two 8-bit RGB pixels, the green of pixel 1 moves
// from index 1 * 3 + 1 = 4 to 1 * 2 + 1 = 3.
std::vector<uint8_t> ToPlanar(const std::vector<uint8_t> &interleaved,
                              const vtdic::RleFrameLayout &layout) {
  const size_t bytes = layout.bitsAllocated / 8u;
  const size_t samples = layout.samplesPerPixel;
  const size_t pixels = static_cast<size_t>(layout.rows) * layout.columns;
  std::vector<uint8_t> planar(interleaved.size());
  for (size_t p = 0; p < pixels; ++p)
    for (size_t s = 0; s < samples; ++s)
      for (size_t b = 0; b < bytes; ++b)
        planar[(s * pixels + p) * bytes + b] = interleaved[(p * samples + s) * bytes + b];
  return planar;
}

std::vector<uint8_t> AssembleFrame(uint32_t count, const std::vector<uint32_t> &offsets,
                                   const std::vector<uint8_t> &segments) {
  std::vector<uint8_t> frame(vtdic::kRleHeaderSize, 0);
  auto put = [&frame](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      frame[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, count);
  // The header has room for 15 offsets; further ones are dropped.
  for (size_t i = 0; i < offsets.size() && i < 15; ++i)
    put(4 + 4 * i, offsets[i]);
  frame.insert(frame.end(), segments.begin(), segments.end());
  return frame;
}

std::vector<uint8_t> FrameOfSegments(const std::vector<std::vector<uint8_t>> &segments) {
  std::vector<uint32_t> offsets;
  std::vector<uint8_t> bytes;
  for (const auto &segment : segments) {
    // Offsets count from the start of the frame. After the 64-byte header, a first segment of 2
    // bytes puts the second at 66; odd segments are not padded.
    offsets.push_back(static_cast<uint32_t>(vtdic::kRleHeaderSize + bytes.size()));
    bytes.insert(bytes.end(), segment.begin(), segment.end());
  }
  return AssembleFrame(static_cast<uint32_t>(segments.size()), offsets, bytes);
}

// Columns come before rows: 7 rows of 13 RGB pixels give "8bit_3x13x7_pc0".
std::string LayoutName(const vtdic::RleFrameLayout &layout) {
  return std::to_string(layout.bitsAllocated) + "bit_" + std::to_string(layout.samplesPerPixel) +
         "x" + std::to_string(layout.columns) + "x" + std::to_string(layout.rows) + "_pc" +
         std::to_string(layout.planarConfiguration);
}

} // namespace rletest
