// What an RLE frame holds and where its segments go in the native frame. An RLE frame is a
// 64-byte header (segment count and fifteen offsets, 32-bit little endian) followed by PackBits
// segments, one per byte of each sample: the segments of sample 0 first, each sample's most
// significant byte first. The segments are always planes, whatever Planar Configuration the data
// set names; the native frame they decode into or are coded from may be either layout.
#ifndef VTDIC_IMAGING_RLE_LAYOUT_H
#define VTDIC_IMAGING_RLE_LAYOUT_H

#include <cstdint>

struct _IMAGEINFO;

namespace vtdic {

constexpr uint32_t kRleHeaderSize = 64;
constexpr uint32_t kRleMaxSegments = 15; // the header has room for fifteen offsets

// One frame as native pixel data holds it: little-endian samples of bitsAllocated bits,
// interleaved (planar configuration 0) or one plane per sample (1).
struct RleFrameLayout {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint16_t samplesPerPixel = 1;
  uint16_t bitsAllocated = 8;
  uint16_t planarConfiguration = 0;
};

// The layout of a frame of the image description.
RleFrameLayout RleLayoutOf(const _IMAGEINFO &info);

// The native frame's size in bytes; 0 for a layout RLE cannot hold (no rows or columns, bits
// allocated other than 8, 16 or 32, no samples, more segments than the header has offsets,
// planar configuration other than 0 and 1).
uint64_t RleNativeFrameSize(const RleFrameLayout &layout);

// Samples x bytes per sample.
uint32_t RleSegmentCount(const RleFrameLayout &layout);

// Where segment s's bytes lie in the native frame: the first at offset, then every stride bytes,
// rows x columns of them.
struct RleSegmentPlace {
  uint64_t offset = 0;
  uint64_t stride = 0;
};
RleSegmentPlace RleSegmentPlacement(const RleFrameLayout &layout, uint32_t segment);

} // namespace vtdic

#endif
