// Writes entropy-coded data most significant bit first, stuffing a 0x00 after every 0xFF byte
// (T.81 F.1.2.3) and padding the last byte with 1 bits.
#ifndef VTJPEG_BIT_WRITER_H
#define VTJPEG_BIT_WRITER_H

#include <cstdint>
#include <vector>

namespace vtjpeg {

class BitWriter {
public:
  explicit BitWriter(std::vector<uint8_t> &out) : out_(out) {}

  // Appends the low n bits of value (n up to 32).
  void put(uint32_t value, int n) {
    accumulator_ = (accumulator_ << n) | (value & ((uint64_t{1} << n) - 1));
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      uint8_t byte = static_cast<uint8_t>(accumulator_ >> count_);
      out_.push_back(byte);
      if (byte == 0xFF) {
        out_.push_back(0x00);
      }
    }
  }

  // Pads to a byte boundary with 1 bits.
  void flush() {
    if (count_ > 0) {
      put(0x7F, 8 - count_);
    }
  }

private:
  std::vector<uint8_t> &out_;
  uint64_t accumulator_ = 0;
  int count_ = 0;
};

} // namespace vtjpeg
#endif
