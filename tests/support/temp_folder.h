// A fresh, empty folder for one test, removed with everything in it afterwards.
#ifndef VTDIC_TEST_TEMP_FOLDER_H
#define VTDIC_TEST_TEMP_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vtdic-test-XXXXXX").string();
    // mkdtemp replaces the X's in place with a unique ending, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()))
      path_ = pattern;
  }
  ~TempFolder() {
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, perhaps while still in use.
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::string &Path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    return names;
  }

private:
  // Empty when the folder could not be created.
  std::string path_;
};

#endif
