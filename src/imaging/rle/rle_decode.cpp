// PackBits segments are decoded straight into their places in the native frame: no plane is
// copied twice, and nothing is read past a segment or written past its plane.
#include "imaging/rle/rle_decode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <vtdic/results.h>

namespace vtdic {
namespace {

uint32_t ReadLittle32(const uint8_t *bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The byte ranges of the segments, checked against the item: false when the header does not
// describe segmentCount segments inside it.
bool ReadSegmentBounds(std::span<const uint8_t> item, uint32_t segmentCount,
                       std::array<uint64_t, kRleMaxSegments + 1> &bounds) {
  if (item.size() < kRleHeaderSize || ReadLittle32(item.data()) != segmentCount)
    return false;
  for (uint32_t s = 0; s < segmentCount; ++s) {
    bounds[s] = ReadLittle32(item.data() + 4 + 4 * s);
    const uint64_t previous = s == 0 ? kRleHeaderSize : bounds[s - 1];
    if (bounds[s] < previous || bounds[s] > item.size() || (s == 0 && bounds[s] != kRleHeaderSize))
      return false;
  }
  bounds[segmentCount] = item.size(); // the last segment runs to the end of the item
  return true;
}

void PutRun(uint8_t *out, uint64_t stride, uint64_t count, uint8_t value) {
  if (stride == 1) {
    std::memset(out, value, count);
    return;
  }
  for (uint64_t i = 0; i < count; ++i)
    out[i * stride] = value;
}

void PutLiteral(uint8_t *out, uint64_t stride, const uint8_t *from, uint64_t count) {
  if (stride == 1) {
    std::memcpy(out, from, count);
    return;
  }
  for (uint64_t i = 0; i < count; ++i)
    out[i * stride] = from[i];
}

// Decodes one segment into count bytes at out, stride apart. False when the segment ends first.
bool DecodeSegment(const uint8_t *in, const uint8_t *end, uint8_t *out, uint64_t stride,
                   uint64_t count) {
  uint64_t written = 0;
  while (written < count) {
    if (in == end)
      return false;
    const uint8_t control = *in++;
    if (control == 128) // no operation
      continue;
    const uint64_t room = count - written;
    if (control < 128) {
      const uint64_t length = std::min<uint64_t>(control + 1u, room);
      if (static_cast<uint64_t>(end - in) < length)
        return false;
      PutLiteral(out + written * stride, stride, in, length);
      in += length;
      written += length;
    } else {
      if (in == end)
        return false;
      const uint64_t length = std::min<uint64_t>(257u - control, room);
      PutRun(out + written * stride, stride, length, *in++);
      written += length;
    }
  }
  return true;
}

} // namespace

uint16_t DecodeRleFrame(std::span<const uint8_t> item, const RleFrameLayout &layout,
                        std::span<uint8_t> native) {
  const uint64_t frameSize = RleNativeFrameSize(layout);
  if (frameSize == 0 || native.size() != frameSize)
    return VTDIC_ERR_ARGUMENT;
  const uint32_t segmentCount = RleSegmentCount(layout);
  std::array<uint64_t, kRleMaxSegments + 1> bounds{};
  if (!ReadSegmentBounds(item, segmentCount, bounds))
    return VTDIC_ERR_FRAME;
  const uint64_t plane = static_cast<uint64_t>(layout.rows) * layout.columns;
  for (uint32_t s = 0; s < segmentCount; ++s) {
    const RleSegmentPlace place = RleSegmentPlacement(layout, s);
    if (!DecodeSegment(item.data() + bounds[s], item.data() + bounds[s + 1],
                       native.data() + place.offset, place.stride, plane))
      return VTDIC_ERR_FRAME;
  }
  return VTDIC_OK;
}

} // namespace vtdic
