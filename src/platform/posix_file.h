// Plain POSIX files by descriptor. Offsets and counts are 64-bit; callers apply their own limits.
#ifndef VTDIC_PLATFORM_POSIX_FILE_H
#define VTDIC_PLATFORM_POSIX_FILE_H

#include <cstddef>
#include <cstdint>

namespace vtdic::platform {

struct FileOpenMode {
  bool read = false;
  bool write = false;
  bool create = false;        // create, or empty an existing file
  bool deleteOnClose = false; // the name is removed at once; the data lives until the close
};

// Opens name (close-on-exec); -1 on failure.
int OpenFile(const char *name, const FileOpenMode &mode);
// Reads up to count bytes at offset, retrying interrupted and partial transfers; the bytes
// read (fewer only at the end of the file), or -1 on error.
int64_t ReadAt(int fd, void *buffer, size_t count, uint64_t offset);
// Writes count bytes at offset; the bytes written, or -1 on error.
int64_t WriteAt(int fd, const void *buffer, size_t count, uint64_t offset);
bool TruncateFile(int fd, uint64_t size);
// Size of the open file, or -1.
int64_t FileSize(int fd);
// The descriptor's own file offset, or -1 when it has none (pipes, sockets).
int64_t FileOffset(int fd);
bool CloseFile(int fd);
bool RemoveFile(const char *name);

} // namespace vtdic::platform

#endif
