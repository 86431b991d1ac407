#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file.h"

namespace vtdic::platform {

std::string FolderOf(const std::string &name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool IsReplaceable(const std::string &name) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0)
    return errno == ENOENT;
  return !S_ISDIR(status.st_mode) && ::access(name.c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string &temporary, const std::string &target) {
  FileOpenMode readOnly;
  readOnly.read = true;
  const int fd = OpenFile(temporary.c_str(), readOnly);
  if (fd < 0)
    return false;
  // An existing target keeps its permission bits, and the new content is on disk before the
  // rename makes it the target: a crash then leaves the old file or the new one, never an
  // empty one. Without an old file there is nothing to lose, and no flush to wait for.
  struct stat status;
  const bool existing = ::stat(target.c_str(), &status) == 0;
  const bool kept = !existing || ::fchmod(fd, status.st_mode & 07777) == 0;
  const bool synced = !existing || ::fsync(fd) == 0;
  CloseFile(fd);
  return kept && synced && ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace vtdic::platform
