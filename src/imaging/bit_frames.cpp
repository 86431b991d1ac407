#include "imaging/bit_frames.h"

#include <algorithm>

#include "dataset/tree/internals.h"

namespace vtdic::imaging {

uint64_t FrameBitsOf(const _IMAGEINFO &info) {
  if (info.bitsAllocated == 1 && info.samplesPerPixel == 1)
    return uint64_t{static_cast<uint32_t>(info.rows)} * static_cast<uint32_t>(info.columns);
  return 8 * FrameSizeOf(info);
}

bool FramesShareBytes(const _IMAGEINFO &info) { return FrameBitsOf(info) % 8 != 0; }

namespace {

void CopyOneBit(const uint8_t *source, uint64_t from, uint8_t *target, uint64_t to) {
  const auto mask = static_cast<uint8_t>(1u << (to % 8));
  if ((source[from / 8] >> (from % 8)) & 1u)
    target[to / 8] |= mask;
  else
    target[to / 8] &= static_cast<uint8_t>(~mask);
}

} // namespace

// Bit by bit up to a byte of the target, then a whole target byte at a time (from the source
// byte at the position and, unless it is aligned too, the next), then the last bits.
void CopyBits(const uint8_t *source, uint64_t from, uint8_t *target, uint64_t to, uint64_t count) {
  for (; count && to % 8; --count)
    CopyOneBit(source, from++, target, to++);
  const unsigned shift = from % 8;
  for (; count >= 8; count -= 8, from += 8, to += 8) {
    const uint8_t *in = source + from / 8;
    target[to / 8] = shift ? static_cast<uint8_t>(in[0] >> shift | in[1] << (8 - shift)) : in[0];
  }
  for (; count; --count)
    CopyOneBit(source, from++, target, to++);
}

bool SpliceBitFrames(VDicomDS &ds, _DICOMELEMENT *pixelData, uint64_t bits, uint32_t frames,
                     uint32_t at, uint32_t removed, const uint8_t *inserted) {
  const uint64_t firstBit = uint64_t{at} * bits;
  const uint64_t start = firstBit / 8;
  const uint64_t oldEnd = (uint64_t{frames} * bits + 7) / 8;
  const uint64_t newFrames = uint64_t{frames} - removed + (inserted ? 1 : 0);
  const uint64_t newEnd = (newFrames * bits + 7) / 8; // the storage adds a fill byte if odd
  const uint64_t length = pixelData->length;
  if (start > length || newEnd > VTDIC_MAX_FILE_SIZE || oldEnd < start || newEnd <= start)
    return false;
  // The bytes from the first changed one to the end of the stream (what a short value lacks
  // reads as zeros), and what takes their place.
  std::vector<uint8_t> old(oldEnd - start, 0);
  const uint64_t present = std::min(length, oldEnd) - start;
  if (present && !ds.GetBinaryValue(pixelData, old.data(), static_cast<uint32_t>(start),
                                    static_cast<uint32_t>(present)))
    return false;
  std::vector<uint8_t> region(newEnd - start, 0);
  const uint64_t kept = firstBit % 8; // bits of earlier frames in the first byte
  CopyBits(old.data(), 0, region.data(), 0, kept);
  uint64_t to = kept;
  if (inserted) {
    CopyBits(inserted, 0, region.data(), to, bits);
    to += bits;
  }
  const uint64_t after = (uint64_t{frames} - at - removed) * bits;
  CopyBits(old.data(), kept + uint64_t{removed} * bits, region.data(), to, after);
  // Written over the old bytes (in place where they are the data set's own, so that appending
  // frame after frame adds no piece to the value), then the rest of the old value cut off.
  if (!VDicomDSInternals::SetFileBinaryValue(ds, pixelData, region.data(),
                                             static_cast<uint32_t>(start),
                                             static_cast<uint32_t>(region.size())))
    return false;
  return newEnd >= length ||
         VDicomDSInternals::DeleteFileBinaryValue(ds, pixelData, static_cast<uint32_t>(newEnd),
                                                  VTDIC_UNDEFINED_LENGTH);
}

} // namespace vtdic::imaging
