#include "platform/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vtdic::platform {

std::string SystemTempFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

int CreateTempFile(const std::string &folder, bool deleteOnClose, std::string *createdPath) {
  std::string path = folder.empty() ? SystemTempFolder() : folder;
  if (path.back() != '/')
    path += '/';
  path += "DICXXXXXX";
  // mkostemp creates the file with O_EXCL and mode 0600: no other process can slip a file or a
  // link in under the chosen name.
  int fd;
  do
    fd = ::mkostemp(path.data(), O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return -1;
  if (deleteOnClose) {
    if (::unlink(path.c_str()) != 0) {
      ::close(fd);
      return -1;
    }
  } else if (createdPath) {
    *createdPath = path;
  }
  return fd;
}

} // namespace vtdic::platform
