// Shared pieces of the RLE codec tests: frame layouts, native frames made to a pattern, and
// RLE frames assembled by hand from a header and raw segments.
#ifndef RLE_TEST_SUPPORT_H
#define RLE_TEST_SUPPORT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/rle/rle_layout.h"

namespace rletest {

enum class Pattern {
  kAllEqual,     // one value everywhere
  kAllDifferent, // no byte equals its neighbour in a row
  kMixedRuns,    // runs of 1 to 300 equal samples, pairs and triples among them
  kNoise         // uniform random bytes
};

// A native frame of the layout's size (planar configuration 0), filled to the pattern.
std::vector<uint8_t> MakeFrame(const vtdic::RleFrameLayout &layout, Pattern pattern, uint32_t seed);

// The same samples in the other planar configuration.
std::vector<uint8_t> ToPlanar(const std::vector<uint8_t> &interleaved,
                              const vtdic::RleFrameLayout &layout);

// An RLE frame from a segment count, the offsets written to the header (the rest zero) and the
// bytes after the header.
std::vector<uint8_t> AssembleFrame(uint32_t count, const std::vector<uint32_t> &offsets,
                                   const std::vector<uint8_t> &segments);
// An RLE frame whose header points at the given segments in order.
std::vector<uint8_t> FrameOfSegments(const std::vector<std::vector<uint8_t>> &segments);

std::string LayoutName(const vtdic::RleFrameLayout &layout);

} // namespace rletest

#endif
