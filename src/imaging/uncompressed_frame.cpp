/*
 * Puts one native frame into existing native pixel data. The buffer's length decides whether its
 * rows are taken as stored or stripped of their padding first; the frame is then spliced in bit by
 * bit when frames share bytes, or else inserted as whole bytes at its offset.
 */
#include "imaging/uncompressed_frame.h"

#include <algorithm>
#include <vector>

#include "dataset/tree/internals.h"
#include "imaging/bit_frames.h"
#include "imaging/image_description.h"

namespace vtdic::imaging {

unsigned int InsertUncompressedFrame(VDicomDS &ds, _DICOMELEMENT *pixelData, const uint8_t *buffer,
                                     uint32_t length, uint32_t frame) {
  // Encapsulated data would lose its items: it is not turned into native data here.
  if (!pixelData || !buffer || pixelData->length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  _IMAGEINFO info;
  if (Describe(ds, pixelData, info, false) != VTDIC_OK || info.compression != 0)
    return 0;
  // Worked out in 64 bits and tested before the casts below narrow it.
  const uint64_t offset = uint64_t{frame} * info.frameSize;
  if (info.frameSize == 0 || info.frameSize > UINT32_MAX || offset > UINT32_MAX)
    return 0;
  const auto frameSize = static_cast<uint32_t>(info.frameSize);
  const uint64_t rowBits = uint64_t{static_cast<uint32_t>(info.columns)} *
                           static_cast<uint32_t>(info.samplesPerPixel) *
                           static_cast<uint32_t>(info.bitsAllocated);
  const uint64_t packedRow = (rowBits + 7) / 8;
  // Five pixels of three 8-bit samples are 120 bits: 15 bytes packed, 16 padded.
  const uint64_t paddedRow = (rowBits + 31) / 32 * 4;
  const uint64_t rows = static_cast<uint32_t>(info.rows);
  // Rows of one bit a pixel follow each other bit by bit; other rows are whole bytes.
  const bool bitRows = info.bitsAllocated == 1;
  std::vector<uint8_t> packed;
  if (length != frameSize) {
    if (length != rows * paddedRow || (!bitRows && rows * packedRow != frameSize))
      return 0;
    packed.resize(frameSize);
    // Bit rows need not start on a byte: with 10 columns, row 1 starts at bit 10 of the packed
    // frame but at byte 4 of the buffer.
    for (uint64_t row = 0; row < rows; ++row)
      if (bitRows)
        CopyBits(buffer + row * paddedRow, 0, packed.data(), row * rowBits, rowBits);
      else
        std::copy(buffer + row * paddedRow, buffer + row * paddedRow + packedRow,
                  packed.begin() + static_cast<std::ptrdiff_t>(row * packedRow));
    buffer = packed.data();
  }
  // A frame number past the end is brought down to the frame count, which appends.
  if (FramesShareBytes(info))
    return SpliceBitFrames(ds, pixelData, FrameBitsOf(info), static_cast<uint32_t>(info.frameCount),
                           std::min(frame, static_cast<uint32_t>(info.frameCount)), 0, buffer)
               ? 1
               : 0;
  return VDicomDSInternals::InsertFileBinaryValue(ds, pixelData, buffer,
                                                  static_cast<uint32_t>(offset), frameSize);
}

} // namespace vtdic::imaging
