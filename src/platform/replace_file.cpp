#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file.h"

namespace vtdic::platform {
namespace {

// As the system's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

} // namespace

std::string FolderOf(const std::string &name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string LinkTarget(const std::string &name) {
  std::string current = name;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return current;
    std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size())
      return current; // changed meanwhile: the save goes to the link's own name
    target.resize(static_cast<size_t>(length));
    current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
  }
  return current; // a loop: stat fails on it, and the save is refused
}

bool IsReplaceable(const std::string &name) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0)
    return errno == ENOENT;
  return !S_ISDIR(status.st_mode) && ::access(name.c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string &temporary, const std::string &target) {
  // An existing target keeps its permission bits, and the new content is on disk before the
  // rename makes it the target: a crash then leaves the old file or the new one, never an
  // empty one. Without an old file there is nothing to lose, and no flush to wait for.
  struct stat status;
  if (::stat(target.c_str(), &status) == 0) {
    FileOpenMode readOnly;
    readOnly.read = true;
    const int fd = OpenFile(temporary.c_str(), readOnly);
    if (fd < 0)
      return false;
    const bool kept = ::fchmod(fd, status.st_mode & 07777) == 0;
    const bool synced = ::fsync(fd) == 0;
    CloseFile(fd);
    if (!kept || !synced)
      return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace vtdic::platform
