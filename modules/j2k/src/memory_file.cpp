/*
 * Gives file-like access to a caller's memory record: open, read, write, seek and close work on
 * one block with a shared position. Writes extend the block through reserve when the record is
 * growable, and close trims the spare capacity again. Length and capacity are 32-bit fields, so
 * sizes are computed in 64 bits and held to kMaxLength.
 */
#include "memory_file.h"

#include <cstdlib>
#include <cstring>

namespace vtj2k {

namespace {
constexpr uint64_t kMaxLength = 0xFFFFFFFFu;
}

int MemoryFile::open(const char *name, unsigned flags) {
  if (name == nullptr || std::strcmp(name, VTJ2K_MEMORY_FILE_NAME) != 0) {
    return VTJ2K_ERROR_FILE;
  }
  // Later copies trust these fields, so a length beyond the capacity, or a capacity without a
  // block, is refused here.
  if (record_.length > record_.capacity || (record_.data == nullptr && record_.capacity != 0)) {
    return VTJ2K_ERROR_ARGUMENT;
  }
  writing_ = (flags & kOpenTruncate) != 0;
  if (writing_) {
    // Truncating resets only the length; the block and its capacity stay and are reused by the
    // writes that follow.
    record_.length = 0;
  }
  position_ = 0;
  growthRefused_ = false;
  open_ = true;
  return VTJ2K_MEMORY_FILE_HANDLE;
}

int64_t MemoryFile::read(void *buffer, size_t count) {
  if (!open_) {
    return VTJ2K_ERROR_FILE;
  }
  // A position at or past the end, which seek permits, reads as end of file; this also keeps the
  // subtraction below from wrapping.
  if (position_ >= record_.length || count == 0) {
    return 0;
  }
  const size_t available = record_.length - position_;
  const size_t n = count < available ? count : available;
  std::memcpy(buffer, record_.data + position_, n);
  position_ += static_cast<uint32_t>(n);
  return static_cast<int64_t>(n);
}

bool MemoryFile::reserve(uint64_t bytes) {
  if (bytes <= record_.capacity) {
    return true;
  }
  if (!record_.growable || bytes > kMaxLength) {
    return false;
  }
  // Rounds up to a whole number of growth steps, so one byte over a multiple takes a full further
  // step and small writes seldom reallocate.
  uint64_t capacity =
      (bytes + VTJ2K_MEMORY_FILE_GROWTH - 1) / VTJ2K_MEMORY_FILE_GROWTH * VTJ2K_MEMORY_FILE_GROWTH;
  // Rounding can pass the 32-bit limit even when the request itself does not, hence the second
  // bound.
  if (capacity > kMaxLength) {
    capacity = kMaxLength;
  }
  // Growable data must come from the malloc family, or be null, for realloc to accept it. On
  // failure the old block stays valid and the record is unchanged.
  void *grown = std::realloc(record_.data, static_cast<size_t>(capacity));
  if (grown == nullptr) {
    return false;
  }
  record_.data = static_cast<uint8_t *>(grown);
  record_.capacity = static_cast<uint32_t>(capacity);
  return true;
}

int64_t MemoryFile::write(const void *buffer, size_t count) {
  if (!open_) {
    return VTJ2K_ERROR_FILE;
  }
  if (count == 0) {
    return 0;
  }
  const uint64_t end = uint64_t{position_} + count;
  if (!reserve(end)) {
    // Stays set until the next open, so encodeBitmap can still see it after OpenJPEG has returned
    // a plain failure.
    growthRefused_ = true;
    return VTJ2K_ERROR_NO_GROWTH;
  }
  if (position_ > record_.length) { // a seek past the end leaves a gap of zeros
    std::memset(record_.data + record_.length, 0, position_ - record_.length);
  }
  std::memcpy(record_.data + position_, buffer, count);
  position_ = static_cast<uint32_t>(end);
  if (position_ > record_.length) {
    record_.length = position_;
  }
  return static_cast<int64_t>(count);
}

int64_t MemoryFile::seek(int64_t offset, Origin origin) {
  if (!open_) {
    return VTJ2K_ERROR_FILE;
  }
  int64_t base = 0;
  switch (origin) {
  case Origin::Start:
    break;
  case Origin::Position:
    base = position_;
    break;
  case Origin::End:
    base = record_.length;
    break;
  }
  // base is at most 2^32, so these bounds cannot overflow, and neither can the sum below.
  if (offset < -base || offset > static_cast<int64_t>(kMaxLength) - base) {
    return VTJ2K_ERROR_ARGUMENT;
  }
  position_ = static_cast<uint32_t>(base + offset);
  return position_;
}

void MemoryFile::close() {
  if (!open_) {
    return;
  }
  open_ = false;
  // Blocks opened for reading or not growable keep their size, as does one that is already exact.
  if (!writing_ || !record_.growable || record_.capacity == record_.length) {
    return;
  }
  // Freed explicitly, because realloc to size 0 does not behave the same everywhere.
  if (record_.length == 0) {
    std::free(record_.data);
    record_.data = nullptr;
    record_.capacity = 0;
    return;
  }
  // Shrinking cannot fail in practice; if it does, the larger block stays valid.
  if (void *trimmed = std::realloc(record_.data, record_.length)) {
    record_.data = static_cast<uint8_t *>(trimmed);
    record_.capacity = record_.length;
  }
}

} // namespace vtj2k
