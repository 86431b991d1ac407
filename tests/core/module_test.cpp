// Modules are found beside the library's code; a missing module or entry point is just absent.
#include <gtest/gtest.h>

#include <filesystem>

#include <vtr/files.h>

#include "platform/module.h"
#include "temp_folder.h"
#include "testmodule/testmodule.h"

namespace {

using vtdic::platform::FindEntry;
using vtdic::platform::LoadModule;
using vtdic::platform::LoadModuleFrom;
using vtdic::platform::UnloadModule;

// Checks where the loader looks for modules, what it resolves in them and how it reports absence,
// which is a null pointer and not an error. The tests go through a small test module and the
// kernel library, and pair each successful load with an UnloadModule.
TEST(ModuleLoader, LibraryFolderIsTheOutFolder) {
  ASSERT_FALSE(vtdic::platform::LibraryFolder().empty());
  EXPECT_TRUE(std::filesystem::equivalent(vtdic::platform::LibraryFolder(), VTDIC_TEST_OUT_DIR));
}

TEST(ModuleLoader, PresentModuleResolvesItsEntryPoints) {
  const auto cwd = std::filesystem::current_path();
  void *module = LoadModule(VTDIC_TEST_MODULE_NAME);
  ASSERT_NE(module, nullptr);
  auto add = FindEntry<TestModuleAddFn>(module, "testModuleAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 40), 42);
  EXPECT_EQ(FindEntry<TestModuleAddFn>(module, "testModuleMissing"), nullptr);
  UnloadModule(module);
  EXPECT_EQ(std::filesystem::current_path(), cwd); // loading never changes the directory

  void *kernel = LoadModule("VTR14N");
  ASSERT_NE(kernel, nullptr);
  // The entry found by name must have the same address as the function this test is linked
  // against, so loading has to yield the kernel already in the process and not a second copy.
  EXPECT_EQ(FindEntry<VtrFileOpenFn>(kernel, "VtrFileOpen"), &VtrFileOpen);
  UnloadModule(kernel);
}

TEST(ModuleLoader, MissingModuleIsAbsent) {
  EXPECT_EQ(LoadModule("VTNOTHERE14X"), nullptr);
  EXPECT_EQ(LoadModule(""), nullptr);
  EXPECT_EQ(LoadModule(nullptr), nullptr);
  EXPECT_EQ(FindEntry<TestModuleAddFn>(nullptr, "testModuleAdd"), nullptr);
  UnloadModule(nullptr);

  TempFolder empty;
  ASSERT_FALSE(empty.Path().empty());
  // The module does exist in the out folder, so a null result here means that only the given
  // folder was searched.
  EXPECT_EQ(LoadModuleFrom(empty.Path(), VTDIC_TEST_MODULE_NAME), nullptr);
  void *module = LoadModuleFrom(VTDIC_TEST_OUT_DIR, VTDIC_TEST_MODULE_NAME);
  EXPECT_NE(module, nullptr);
  UnloadModule(module);
}

} // namespace
