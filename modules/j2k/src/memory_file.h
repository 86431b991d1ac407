// The module's file: a block of memory described by the caller's VTJ2K_MEMORY_FILE record, with
// open, read, write, seek and close semantics of a file. The record is updated as the file
// changes, so the caller finds the bytes there after the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vtmodules/j2k.h>

namespace vtj2k {

class MemoryFile {
public:
  static constexpr unsigned kOpenTruncate = 0x0200; // open for writing: empty the file
  enum class Origin { Start = 0, Position = 1, End = 2 };

  explicit MemoryFile(VTJ2K_MEMORY_FILE &record) : record_(record) {}
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;
  ~MemoryFile() { close(); }

  // VTJ2K_MEMORY_FILE_HANDLE, or VTJ2K_ERROR_FILE for another name, VTJ2K_ERROR_ARGUMENT for an
  // inconsistent record (no data but a length or capacity, length past capacity).
  int open(const char *name, unsigned flags);
  // Bytes copied from the position (0 at the end), or a negative result when not open.
  int64_t read(void *buffer, size_t count);
  // count, or VTJ2K_ERROR_NO_GROWTH when the block would have to grow and may not.
  int64_t write(const void *buffer, size_t count);
  // The new position (0 to 0xFFFFFFFF), or VTJ2K_ERROR_ARGUMENT outside that range.
  int64_t seek(int64_t offset, Origin origin);
  // Trims a growable block to the bytes written. Closing a closed file does nothing.
  void close();

  bool isOpen() const { return open_; }
  const uint8_t *bytes() const { return record_.data; }
  uint32_t length() const { return record_.length; }
  uint32_t position() const { return position_; }
  // Whether a write failed because the block could not grow.
  bool growthRefused() const { return growthRefused_; }

private:
  bool reserve(uint64_t bytes);

  VTJ2K_MEMORY_FILE &record_;
  uint32_t position_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool growthRefused_ = false;
};

} // namespace vtj2k
