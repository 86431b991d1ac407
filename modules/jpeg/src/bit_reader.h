// Reads the entropy-coded data of a scan bit by bit, most significant bit first (T.81 F.2.2.5).
// A 0xFF data byte is followed by a stuffed 0x00; any other byte after 0xFF is a marker, which
// ends the segment. Past the end of a segment the reader supplies zero bits and counts them, so
// decoding never reads outside the buffer and a stream that needed those bits is reported as
// truncated afterwards.
#ifndef VTJPEG_BIT_READER_H
#define VTJPEG_BIT_READER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vtjpeg {

class BitReader {
public:
  BitReader(const uint8_t *data, size_t size, size_t position)
      : data_(data), size_(size), position_(position) {}

  // Makes at least 32 bits available: enough for a 16-bit code and 16 further bits.
  void fill() {
    if (count_ >= 32) {
      return;
    }
    // Fast path: the next 8 bytes hold no 0xFF, so as many of them as fit are plain data.
    if (!atMarker_ && size_ - position_ >= 8) {
      uint64_t word;
      std::memcpy(&word, data_ + position_, 8);
      word = __builtin_bswap64(word);
      uint64_t inverted = ~word; // a zero byte here is a 0xFF byte there
      if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
        int bytes = (63 - count_) >> 3; // 4 to 7: the count stays below 64
        accumulator_ = accumulator_ << (8 * bytes) | word >> (64 - 8 * bytes);
        count_ += 8 * bytes;
        position_ += bytes;
        return;
      }
    }
    while (count_ <= 55) {
      accumulator_ = (accumulator_ << 8) | nextByte();
      count_ += 8;
    }
  }

  // The next n bits (0 to 32) without consuming them; fill() must have provided them.
  uint32_t peek(int n) const {
    return static_cast<uint32_t>((accumulator_ >> (count_ - n)) & ((uint64_t{1} << n) - 1));
  }
  void skip(int n) { count_ -= n; }

  uint32_t bits(int n) {
    uint32_t value = peek(n);
    skip(n);
    return value;
  }

  // The value of an n-bit magnitude category (T.81 F.2.2.1, EXTEND): the bits as read when the
  // leading bit is 1, else the negative value below the category's range. Without branches: the
  // sign of a difference is as good as random, so a branch would be mispredicted half the time.
  int32_t receiveExtend(int n) {
    int32_t value = static_cast<int32_t>(bits(n));
    int32_t negative = -static_cast<int32_t>(value < ((int32_t{1} << n) >> 1)); // 0 or -1
    return value - (((int32_t{1} << n) - 1) & negative);
  }

  // True once the decoder has consumed bits that the segment did not contain.
  bool overrun() const { return count_ < padding_; }

  // Ends a restart interval or a scan: the unread bits must be the padding of the last byte,
  // and the segment must end at a marker. Returns the marker's code (0 when there is none),
  // leaving the reader after it for a restart or at it otherwise.
  // Returns -1 when data is left over, bits were missing or no marker follows.
  int finishSegment(bool consumeMarker);

  size_t position() const { return position_; }

private:
  uint8_t nextByte() {
    if (!atMarker_ && position_ < size_) {
      uint8_t byte = data_[position_];
      if (byte != 0xFF) {
        ++position_;
        return byte;
      }
      if (position_ + 1 < size_ && data_[position_ + 1] == 0x00) {
        position_ += 2;
        return 0xFF;
      }
      atMarker_ = true; // a marker, fill bytes before one, or a lone 0xFF at the very end
    }
    if (padding_ < kPaddingLimit) {
      padding_ += 8; // stays above any count once reached, so overrun() keeps its answer
    }
    return 0;
  }

  static constexpr int kPaddingLimit = 1 << 16;

  const uint8_t *data_;
  size_t size_;
  size_t position_;
  uint64_t accumulator_ = 0;
  int count_ = 0;   // valid bits in the accumulator (below 64), padding included
  int padding_ = 0; // zero bits supplied past the segment's end
  bool atMarker_ = false;
};

} // namespace vtjpeg
#endif
