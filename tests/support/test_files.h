// Reading the files of a test's input folders: the bytes of one file, the files of a folder.
#ifndef VTDIC_TEST_TEST_FILES_H
#define VTDIC_TEST_TEST_FILES_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<uint8_t> ReadTestFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The regular files of a folder; none when it does not exist.
inline std::vector<std::filesystem::path> TestFilesIn(const std::filesystem::path &folder) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(folder))
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(entry.path());
  return files;
}

#endif
