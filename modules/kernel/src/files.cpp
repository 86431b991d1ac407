// The default file callbacks on POSIX descriptors. Mode flags use the C-runtime numbering of the
// callback contract, which differs from Linux's own (there 0x0040 is O_CREAT), so every bit is
// translated and none is passed on as it is.
#include <vtr/files.h>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local VtrThreadSettings t_settings = 0;

constexpr int kAccessMask = 0x0003;

struct FlagMapping {
  int runtime;
  int posix;
};

constexpr FlagMapping kOpenFlags[] = {
    {VTR_OPEN_APPEND, O_APPEND},
    {VTR_OPEN_CREATE, O_CREAT},
    {VTR_OPEN_TRUNCATE, O_TRUNC},
    {VTR_OPEN_EXCLUSIVE, O_EXCL},
};

// POSIX open flags for a mode, or -1 for an access mode that does not exist.
int PosixOpenFlags(int mode) {
  int flags = O_CLOEXEC;
  switch (mode & kAccessMask) {
  case VTR_OPEN_READ_ONLY:
    flags |= O_RDONLY;
    break;
  case VTR_OPEN_WRITE_ONLY:
    flags |= O_WRONLY;
    break;
  case VTR_OPEN_READ_WRITE:
    flags |= O_RDWR;
    break;
  default:
    return -1;
  }
  for (const FlagMapping &mapping : kOpenFlags)
    if (mode & mapping.runtime)
      flags |= mapping.posix;
  return flags;
}

mode_t PosixPermission(int permission) {
  mode_t result = 0;
  if (permission & VTR_PERMIT_READ)
    result |= S_IRUSR;
  if (permission & VTR_PERMIT_WRITE)
    result |= S_IWUSR;
  return result;
}

bool ToDescriptor(VtrFileHandle handle, int &fd) {
  if (handle < 0 || handle > INT_MAX)
    return false;
  fd = static_cast<int>(handle);
  return true;
}

} // namespace

extern "C" {

VtrFileHandle VtrFileOpen(const char *name, int mode, int permission, void *) {
  int flags = PosixOpenFlags(mode);
  if (!name || !*name || flags < 0)
    return VTR_FILE_FAILED;
  int fd;
  do
    fd = ::open(name, flags, PosixPermission(permission));
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return VTR_FILE_FAILED;
  // A temporary file loses its name at once; its data lives until the descriptor is closed.
  if ((mode & VTR_OPEN_TEMPORARY) && ::unlink(name) != 0) {
    ::close(fd);
    return VTR_FILE_FAILED;
  }
  return fd;
}

uint32_t VtrFileRead(VtrFileHandle handle, void *buffer, uint32_t count, void *) {
  int fd;
  if (!ToDescriptor(handle, fd) || (!buffer && count) || count == VTR_IO_FAILED)
    return VTR_IO_FAILED;
  auto *bytes = static_cast<char *>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return VTR_IO_FAILED;
    if (n == 0)
      break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

uint32_t VtrFileWrite(VtrFileHandle handle, const void *buffer, uint32_t count, void *) {
  int fd;
  if (!ToDescriptor(handle, fd) || (!buffer && count) || count == VTR_IO_FAILED)
    return VTR_IO_FAILED;
  const auto *bytes = static_cast<const char *>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return VTR_IO_FAILED;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

int64_t VtrFileSeek(VtrFileHandle handle, int64_t offset, int origin, void *) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  int fd;
  if (!ToDescriptor(handle, fd) || origin < 0 || origin > 2)
    return -1;
  return static_cast<int64_t>(::lseek(fd, static_cast<off_t>(offset), kWhence[origin]));
}

int VtrFileClose(VtrFileHandle handle, void *) {
  int fd;
  if (!ToDescriptor(handle, fd))
    return -1;
  // Linux releases the descriptor even when close is interrupted: never retry it.
  return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
}

VtrThreadSettings VtrGetThreadSettings(void) { return t_settings; }
void VtrSetThreadSettings(VtrThreadSettings settings) { t_settings = settings; }
}
