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
// A place to read into: ReadPiecesAt moves it on as it fills.
struct ReadPiece {
  void *buffer;
  size_t count;
};
// Reads consecutive bytes from offset into the pieces in order, in as few calls as the system
// allows; false on an error or when the file ends first.
bool ReadPiecesAt(int fd, ReadPiece *pieces, size_t count, uint64_t offset);
// Copies count bytes at inOffset of in to outOffset of out inside the system, retrying partial
// transfers; the bytes copied, fewer when the system cannot go on (0: it cannot copy at all).
uint64_t CopyFileRange(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t count);
// Writes count bytes at offset; the bytes written, or -1 on error.
int64_t WriteAt(int fd, const void *buffer, size_t count, uint64_t offset);
bool TruncateFile(int fd, uint64_t size);
// Size of the open file, or -1.
int64_t FileSize(int fd);
// The descriptor's own file offset, or -1 when it has none (pipes, sockets).
int64_t FileOffset(int fd);
bool CloseFile(int fd);
// A second descriptor of the same open file (close-on-exec), or -1.
int DuplicateFile(int fd);
// Whether fd is an open descriptor of the file called name.
bool IsDescriptorOf(int64_t fd, const char *name);
bool RemoveFile(const char *name);

} // namespace vtdic::platform

#endif
