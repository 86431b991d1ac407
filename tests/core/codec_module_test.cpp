// The codec modules are found by name beside the library, and a module whose file is missing is
// absent on its own: the other codec still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <vtmodules/j2k.h>
#include <vtmodules/jpeg.h>

#include "platform/module.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using vtdic::platform::FindEntryAddress;
using vtdic::platform::LoadModule;
using vtdic::platform::LoadModuleFrom;
using vtdic::platform::UnloadModule;

struct CodecModule {
  const char *name;
  std::vector<const char *> entries;
};

const std::vector<CodecModule> &CodecModules() {
  static const std::vector<CodecModule> modules = {
      {VTJPEG_MODULE_NAME, {VTJPEG_LOAD_ENTRY, VTJPEG_SAVE_ENTRY}},
      {VTJ2K_MODULE_NAME, {VTJ2K_ENTRY_INFO, VTJ2K_ENTRY_LOAD, VTJ2K_ENTRY_SAVE}},
  };
  return modules;
}

std::string ModuleFile(const char *name) { return std::string("lib") + name + ".so"; }

TEST(CodecModules, BesideTheLibraryEveryEntryPointResolves) {
  for (const CodecModule &codec : CodecModules()) {
    SCOPED_TRACE(codec.name);
    void *module = LoadModule(codec.name);
    ASSERT_NE(module, nullptr);
    for (const char *entry : codec.entries)
      EXPECT_NE(FindEntryAddress(module, entry), nullptr) << entry;
    UnloadModule(module);
  }
}

// A folder holding every module but one: the missing codec is absent, the others load.
TEST(CodecModules, RemovingOneModuleDisablesOnlyThatCodec) {
  for (const CodecModule &removed : CodecModules()) {
    SCOPED_TRACE(removed.name);
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    for (const CodecModule &codec : CodecModules())
      if (&codec != &removed)
        fs::copy_file(fs::path(VTDIC_TEST_OUT_DIR) / ModuleFile(codec.name),
                      fs::path(folder.Path()) / ModuleFile(codec.name));

    EXPECT_EQ(LoadModuleFrom(folder.Path(), removed.name), nullptr);
    for (const CodecModule &codec : CodecModules()) {
      if (&codec == &removed)
        continue;
      void *module = LoadModuleFrom(folder.Path(), codec.name);
      ASSERT_NE(module, nullptr) << codec.name;
      EXPECT_NE(FindEntryAddress(module, codec.entries.front()), nullptr);
      UnloadModule(module);
    }
  }
}

} // namespace
