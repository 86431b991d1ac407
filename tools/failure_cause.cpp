// Causes of failed loads and saves, found from the state of the file system after the library
// failed: the library itself reports only its result code.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <vtdic.h>

#include "command.h"
#include "failure_cause.h"

namespace fs = std::filesystem;

namespace {

// strerror's words in lower case, as the rest of the message is.
std::string ErrorWords(int error) {
  std::string words = std::strerror(error);
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

// Why path cannot be opened for reading, or empty when it can.
std::string OpenCause(const char *path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found)
    return "no such file";
  if (status.type() == fs::file_type::directory)
    return "is a directory";
  if (std::FILE *file = std::fopen(path, "rb")) {
    std::fclose(file);
    return {};
  }
  return errno == EACCES ? "permission denied" : ErrorWords(errno);
}

std::string Folder(const char *path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Why no file can be created at path, or empty when nothing in the way is seen.
std::string CreateCause(const char *path) {
  std::error_code error;
  if (fs::is_directory(path, error))
    return "is a directory";
  const std::string folder = Folder(path);
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found)
    return "no such folder " + folder;
  if (status.type() != fs::file_type::directory)
    return folder + " is not a folder";
  // The file is written beside its target and renamed over it: the folder must be writable.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return errno == EACCES ? "permission denied in " + folder : ErrorWords(errno);
  return {};
}

} // namespace

uint64_t FileSize(const char *path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

std::string IncompleteCause(const char *path) {
  return "incomplete: truncated at byte " + std::to_string(FileSize(path)) +
         " (the end of the file) or damaged before it";
}

std::string LoadFailureCause(const char *path, uint16_t result) {
  if (std::string cause = OpenCause(path); !cause.empty())
    return cause;
  switch (result) {
  case VTDIC_ERR_NOT_DICOM:
    return FileSize(path) == 0 ? "not a DICOM file: the file is empty" : "not a DICOM file";
  case VTDIC_ERR_READ:
    return "read failed";
  case VTDIC_ERR_MEMORY:
    return "out of memory";
  default:
    return ResultText(result);
  }
}

std::string SaveFailureCause(const char *path, uint16_t result, uint64_t bytesNeeded) {
  if (std::string cause = CreateCause(path); !cause.empty())
    return cause;
  if (result == VTDIC_ERR_WRITE) {
    // A failed save removes its partial output, so the room it took is free again: a folder
    // with less room than the output needs is full.
    std::error_code error;
    const fs::space_info space = fs::space(Folder(path), error);
    if (!error && space.available < bytesNeeded)
      return "disk full (" + std::to_string(space.available) + " bytes free in " + Folder(path) +
             ")";
  }
  return ResultText(result);
}
