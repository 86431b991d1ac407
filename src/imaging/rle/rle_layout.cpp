/*
 * Turns an image description into an RLE frame layout and derives from it the segment count, the
 * native frame size and each segment's place. The placement does not check the layout, so the size
 * has to be found nonzero first: with fewer than 8 bits allocated it would divide by zero.
 */
#include "imaging/rle/rle_layout.h"

#include "imaging/image_info.h"

namespace vtdic {

RleFrameLayout RleLayoutOf(const _IMAGEINFO &info) {
  RleFrameLayout layout;
  layout.rows = static_cast<uint32_t>(info.rows);
  layout.columns = static_cast<uint32_t>(info.columns);
  layout.samplesPerPixel = static_cast<uint16_t>(info.samplesPerPixel);
  layout.bitsAllocated = static_cast<uint16_t>(info.bitsAllocated);
  layout.planarConfiguration = static_cast<uint16_t>(info.planarConfiguration);
  return layout;
}

uint32_t RleSegmentCount(const RleFrameLayout &layout) {
  return static_cast<uint32_t>(layout.samplesPerPixel) * (layout.bitsAllocated / 8u);
}

uint64_t RleNativeFrameSize(const RleFrameLayout &layout) {
  const bool bitsHeld =
      layout.bitsAllocated == 8 || layout.bitsAllocated == 16 || layout.bitsAllocated == 32;
  if (!bitsHeld || layout.rows == 0 || layout.columns == 0 || layout.samplesPerPixel == 0 ||
      RleSegmentCount(layout) > kRleMaxSegments || layout.planarConfiguration > 1)
    return 0;
  return static_cast<uint64_t>(layout.rows) * layout.columns * RleSegmentCount(layout);
}

// With three 16-bit samples, segment 2 is the high byte of sample 1: interleaved it starts at
// offset 3 with stride 6, in planes at 2 x pixels + 1 with stride 2.
RleSegmentPlace RleSegmentPlacement(const RleFrameLayout &layout, uint32_t segment) {
  const uint32_t bytes = layout.bitsAllocated / 8u;
  const uint32_t sample = segment / bytes;
  // Segments run from the most significant byte; native samples are little endian.
  const uint32_t byteInSample = bytes - 1 - segment % bytes;
  const uint64_t pixels = static_cast<uint64_t>(layout.rows) * layout.columns;
  if (layout.planarConfiguration == 1)
    return {sample * pixels * bytes + byteInSample, bytes};
  return {static_cast<uint64_t>(sample) * bytes + byteInSample,
          static_cast<uint64_t>(layout.samplesPerPixel) * bytes};
}

} // namespace vtdic
