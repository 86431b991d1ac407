/*
 * Finds the folder of the binary containing this code, then loads shared objects from it and looks
 * up their symbols. The folder is worked out on first use and kept, an empty result included.
 */
#include "platform/module.h"

#include <climits>
#include <filesystem>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace vtdic::platform {
namespace {

std::string FindLibraryFolder() {
  Dl_info info;
  struct link_map *map = nullptr;
  if (!dladdr1(reinterpret_cast<void *>(&FindLibraryFolder), &info,
               reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP))
    return {};
  std::filesystem::path binary;
  if (map && map->l_name && map->l_name[0]) {
    binary = map->l_name;
  } else {
    // Code linked into the program itself: the loader only knows argv[0], so ask the kernel.
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
      return {};
    binary = std::string(path, static_cast<size_t>(length));
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(binary, error);
  return error ? std::string() : absolute.parent_path().string();
}

} // namespace

const std::string &LibraryFolder() {
  // The first call fixes the answer: a later change of working directory cannot alter how a
  // relative path was resolved.
  static const std::string folder = FindLibraryFolder();
  return folder;
}

void *LoadModule(const char *name) { return LoadModuleFrom(LibraryFolder(), name); }

void *LoadModuleFrom(const std::string &folder, const char *name) {
  // An empty folder would turn the path into one under the root directory, such as /libx.so.
  if (folder.empty() || !name || !*name)
    return nullptr;
  // An absolute path: dlopen then never searches LD_LIBRARY_PATH or the working directory.
  std::string path = folder + "/lib" + name + ".so";
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void UnloadModule(void *module) {
  if (module)
    ::dlclose(module);
}

void *FindEntryAddress(void *module, const char *entry) {
  if (!module || !entry)
    return nullptr;
  return ::dlsym(module, entry);
}

} // namespace vtdic::platform
