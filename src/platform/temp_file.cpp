/*
 * Creates files under random names and lets the kernel decide whether a name is free.
 * CreateTempFile has RandomName fill the end of the path, tries an exclusive open and draws again
 * when the name is taken. The caller owns the returned descriptor, and the file too when its name
 * was kept.
 */
#include "platform/temp_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace vtdic::platform {

std::string SystemTempFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

namespace {

constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameTries = 100;

// Six name characters from the kernel's random source; false when it gives none.
bool RandomName(char *name) {
  unsigned char bytes[6];
  ssize_t got;
  do
    got = ::getrandom(bytes, sizeof bytes, 0);
  while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof bytes))
    return false;
  // The terminator is left out of the 62 characters: byte 200 gives index 200 % 62 = 14, the
  // letter O.
  for (size_t i = 0; i < sizeof bytes; ++i)
    name[i] = kNameCharacters[bytes[i] % (sizeof kNameCharacters - 1)];
  return true;
}

} // namespace

int CreateTempFile(const std::string &folder, bool deleteOnClose, std::string *createdPath,
                   unsigned int mode) {
  std::string path = folder.empty() ? SystemTempFolder() : folder;
  if (path.back() != '/')
    path += '/';
  path += "DICXXXXXX";
  // Points into path's own buffer, so path must not change length from here on.
  char *name = path.data() + path.size() - 6;
  // O_EXCL: no other process can slip a file or a link in under the chosen name.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kNameTries; ++attempt) {
    if (!RandomName(name))
      return -1;
    do
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    while (fd < 0 && errno == EINTR);
    // Only a taken name is worth another draw; a missing folder would fail the same way each time.
    if (fd < 0 && errno != EEXIST)
      return -1;
  }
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
