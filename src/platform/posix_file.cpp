/*
 * Wraps the POSIX descriptor calls so that interrupted and partial transfers are carried on by
 * loops here. Reads, writes and copies name their offset explicitly and leave the descriptor's own
 * file offset alone.
 */
#include "platform/posix_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vtdic::platform {

int OpenFile(const char *name, const FileOpenMode &mode) {
  if (!name || !*name)
    return -1;
  int flags = O_CLOEXEC;
  if (mode.write)
    flags |= mode.read ? O_RDWR : O_WRONLY;
  else
    flags |= O_RDONLY;
  if (mode.create)
    flags |= O_CREAT | O_TRUNC;
  int fd;
  do
    fd = ::open(name, flags, 0666);
  while (fd < 0 && errno == EINTR);
  // Unlinking right after the open leaves the data reachable through the descriptor alone; if the
  // name cannot be removed, the open counts as failed.
  if (fd >= 0 && mode.deleteOnClose && ::unlink(name) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int64_t ReadAt(int fd, void *buffer, size_t count, uint64_t offset) {
  auto *bytes = static_cast<char *>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    // An error after some bytes had arrived still gives -1; the partial count is not reported.
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// The pieces are used up as they fill: their pointers and counts no longer describe the original
// buffers afterwards.
bool ReadPiecesAt(int fd, ReadPiece *pieces, size_t count, uint64_t offset) {
  // preadv fills the pieces in order; after a short transfer it goes on where it stopped.
  size_t first = 0;
  while (first < count) {
    // One preadv call accepts at most IOV_MAX vectors, so longer lists go in batches.
    const int batch = static_cast<int>(std::min<size_t>(count - first, IOV_MAX));
    iovec vectors[IOV_MAX];
    for (int i = 0; i < batch; ++i)
      vectors[i] = {pieces[first + i].buffer, pieces[first + i].count};
    const ssize_t n = ::preadv(fd, vectors, batch, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    offset += static_cast<uint64_t>(n);
    // With pieces of 4 and 6 bytes and 7 bytes read, the first is finished and the second keeps 3
    // to go, its pointer moved on by 3.
    for (size_t left = static_cast<size_t>(n); left;) {
      ReadPiece &piece = pieces[first];
      const size_t taken = std::min(left, piece.count);
      piece.buffer = static_cast<char *>(piece.buffer) + taken;
      piece.count -= taken;
      left -= taken;
      if (!piece.count)
        ++first;
    }
    // Empty pieces are passed over here; a call left with only those would return 0, which counts
    // as the end of the file.
    while (first < count && !pieces[first].count)
      ++first;
  }
  return true;
}

uint64_t CopyFileRange(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t count) {
  uint64_t done = 0;
  while (done < count) {
    loff_t from = static_cast<loff_t>(inOffset + done);
    loff_t to = static_cast<loff_t>(outOffset + done);
    const ssize_t n = ::copy_file_range(in, &from, out, &to, count - done, 0);
    if (n < 0 && errno == EINTR)
      continue;
    // An error and the end of the source both stop the copy; the count tells the caller how far it
    // got.
    if (n <= 0)
      break;
    done += static_cast<uint64_t>(n);
  }
  return done;
}

int64_t WriteAt(int fd, const void *buffer, size_t count, uint64_t offset) {
  const auto *bytes = static_cast<const char *>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes counts as failure, as retrying it could loop forever.
    if (n <= 0)
      return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool TruncateFile(int fd, uint64_t size) {
  int result;
  do
    result = ::ftruncate(fd, static_cast<off_t>(size));
  while (result != 0 && errno == EINTR);
  return result == 0;
}

int64_t FileSize(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0)
    return -1;
  return static_cast<int64_t>(info.st_size);
}

int64_t FileOffset(int fd) { return static_cast<int64_t>(::lseek(fd, 0, SEEK_CUR)); }

// A close interrupted by a signal has still released the descriptor on Linux: never retry it.
bool CloseFile(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool RemoveFile(const char *name) { return ::unlink(name) == 0; }

// The duplicate shares its file offset with fd, so moving one moves the other.
int DuplicateFile(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool IsDescriptorOf(int64_t fd, const char *name) {
  struct stat open {
  }, named{};
  // Device and inode together identify a file, so another path or a link to it matches too. The
  // range check comes before the cast, which could otherwise turn 4294967296 into descriptor 0.
  return fd >= 0 && fd <= INT_MAX && name && ::fstat(static_cast<int>(fd), &open) == 0 &&
         ::stat(name, &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace vtdic::platform
