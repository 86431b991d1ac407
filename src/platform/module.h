// Optional modules loaded by name from the library's own folder.
#ifndef VTDIC_PLATFORM_MODULE_H
#define VTDIC_PLATFORM_MODULE_H

#include <string>

namespace vtdic::platform {

// The folder of the binary that holds the library's code: libVTDIC14S.so, or a program linked
// with the library's objects. Empty when it cannot be found.
const std::string &LibraryFolder();

// Loads lib<name>.so from the library's folder, or from the given folder. Null when the module is
// not there or cannot be loaded: a missing module only disables its feature.
void *LoadModule(const char *name);
void *LoadModuleFrom(const std::string &folder, const char *name);
void UnloadModule(void *module);

// The address of an entry point, null when the module is null or lacks it.
void *FindEntryAddress(void *module, const char *entry);
template <class Fn> Fn FindEntry(void *module, const char *entry) {
  return reinterpret_cast<Fn>(FindEntryAddress(module, entry));
}

} // namespace vtdic::platform

#endif
