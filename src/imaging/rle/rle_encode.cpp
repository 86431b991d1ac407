#include "imaging/rle/rle_encode.h"

#include <algorithm>
#include <new>

#include <vtdic/results.h>

namespace vtdic {
namespace {

constexpr uint32_t kMaxRun = 128; // the longest literal or replicate run one control byte codes

void PutLittle32(uint8_t *at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// An item length is even and below 0xFFFFFFFF; every offset of the header fits it too.
bool FitsItem(size_t size) { return size < VTDIC_MAX_FILE_SIZE; }

// Codes one row into coded, which holds at least 2 x length bytes (no run costs more than twice
// its bytes); returns the coded length.
class RowCoder {
public:
  RowCoder(const uint8_t *row, uint32_t length, uint8_t *coded)
      : row_(row), length_(length), out_(coded) {}

  size_t Code() {
    uint32_t at = 0;
    while (at < length_) {
      if (at + 1 < length_ && row_[at] != row_[at + 1]) {
        at = NextPair(at + 1); // the bytes before it join the pending literal
        continue;
      }
      const uint32_t run = RunAt(at);
      // A pair between literals is cheaper inside them: as a replicate run it costs the same two
      // bytes, plus a control byte to start the literal after it.
      const bool pairInLiteral =
          run == 2 && literalStart_ < at && at + 2 < length_ && RunAt(at + 2) == 1;
      if (run >= 3 || (run == 2 && !pairInLiteral)) {
        EndLiteral(at);
        *out_++ = static_cast<uint8_t>(257u - run);
        *out_++ = row_[at];
        literalStart_ = at + run;
      }
      at += run;
    }
    EndLiteral(length_);
    return static_cast<size_t>(out_ - start_);
  }

private:
  // The first position from at on whose byte equals the next, or the last position.
  uint32_t NextPair(uint32_t at) const {
    while (at + 1 < length_ && row_[at] != row_[at + 1])
      ++at;
    return at;
  }

  uint32_t RunAt(uint32_t at) const {
    uint32_t run = 1;
    while (run < kMaxRun && at + run < length_ && row_[at + run] == row_[at])
      ++run;
    return run;
  }

  void EndLiteral(uint32_t end) {
    while (literalStart_ < end) {
      const uint32_t length = std::min(kMaxRun, end - literalStart_);
      *out_++ = static_cast<uint8_t>(length - 1);
      out_ = std::copy(row_ + literalStart_, row_ + literalStart_ + length, out_);
      literalStart_ += length;
    }
  }

  const uint8_t *row_;
  uint32_t length_;
  uint8_t *out_;
  uint8_t *const start_ = out_;
  uint32_t literalStart_ = 0; // the pending literal runs from here to the current byte
};

// Appends segment s, row by row, padded to an even length.
void AppendSegment(std::span<const uint8_t> native, const RleFrameLayout &layout, uint32_t segment,
                   std::vector<uint8_t> &rowBytes, std::vector<uint8_t> &coded,
                   std::vector<uint8_t> &item) {
  const RleSegmentPlace place = RleSegmentPlacement(layout, segment);
  const size_t begin = item.size();
  const uint8_t *source = native.data() + place.offset;
  for (uint32_t r = 0; r < layout.rows; ++r) {
    const uint8_t *row = source;
    if (place.stride != 1) {
      for (uint32_t c = 0; c < layout.columns; ++c)
        rowBytes[c] = source[c * place.stride];
      row = rowBytes.data();
    }
    const size_t length = RowCoder(row, layout.columns, coded.data()).Code();
    item.insert(item.end(), coded.begin(), coded.begin() + static_cast<ptrdiff_t>(length));
    source += static_cast<uint64_t>(layout.columns) * place.stride;
  }
  if ((item.size() - begin) % 2 != 0)
    item.push_back(0);
}

} // namespace

uint16_t EncodeRleFrame(std::span<const uint8_t> native, const RleFrameLayout &layout,
                        std::vector<uint8_t> &item) {
  item.clear();
  const uint64_t frameSize = RleNativeFrameSize(layout);
  if (frameSize == 0 || native.size() != frameSize)
    return VTDIC_ERR_ARGUMENT;
  try {
    const uint32_t segmentCount = RleSegmentCount(layout);
    std::vector<uint8_t> rowBytes(layout.columns);
    std::vector<uint8_t> coded(2 * static_cast<size_t>(layout.columns));
    item.assign(kRleHeaderSize, 0);
    PutLittle32(item.data(), segmentCount);
    for (uint32_t s = 0; s < segmentCount && FitsItem(item.size()); ++s) {
      PutLittle32(item.data() + 4 + 4 * s, static_cast<uint32_t>(item.size()));
      AppendSegment(native, layout, s, rowBytes, coded, item);
    }
    if (!FitsItem(item.size())) {
      item.clear();
      return VTDIC_ERR_FRAME;
    }
  } catch (const std::bad_alloc &) {
    item.clear();
    item.shrink_to_fit();
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

} // namespace vtdic
