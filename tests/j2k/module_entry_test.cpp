// The built module, loaded by name as the library loads it: its three entry points resolve with
// the shared types and work across the boundary.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

// Opens the built shared library, resolves its entry points and passes one signed colour image
// through them: save, then info, then load. SetUp and TearDown hold the library open around the
// test. The memory file record links the calls: save fills it and the other two requests take
// copies of it, so save must come first and the block may be freed only after load.
class LoadedModule : public testing::Test {
protected:
  void SetUp() override {
    const std::string path = std::string(VTDIC_TEST_OUT_DIR) + "/lib" VTJ2K_MODULE_NAME ".so";
    // RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_LOCAL keeps the
    // module's symbols from serving later lookups by other libraries.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    info = reinterpret_cast<VtJ2kInfoEntry *>(dlsym(handle, VTJ2K_ENTRY_INFO));
    load = reinterpret_cast<VtJ2kLoadEntry *>(dlsym(handle, VTJ2K_ENTRY_LOAD));
    save = reinterpret_cast<VtJ2kSaveEntry *>(dlsym(handle, VTJ2K_ENTRY_SAVE));
  }
  void TearDown() override {
    // A fatal failure in SetUp skips the test body but still runs TearDown, so the handle can be
    // null here.
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
  void *handle = nullptr;
  VtJ2kInfoEntry *info = nullptr;
  VtJ2kLoadEntry *load = nullptr;
  VtJ2kSaveEntry *save = nullptr;
};

TEST_F(LoadedModule, EntryPointsRoundTripAnImage) {
  ASSERT_NE(info, nullptr);
  ASSERT_NE(load, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_NE(reinterpret_cast<void *>(save), reinterpret_cast<void *>(&fltSave))
      << "resolved the test's own copy instead of the module's";

  // The odd width exercises row padding: 33 x 3 x 2 is 198 bytes, padded to 200.
  const Samples samples = patternSamples(33, 17, 3, 16, true);
  const TestBitmap bitmap(samples, VTR_ORDER_BGR);
  const _tagFILEJ2KOPTIONS options = losslessOptions();
  VTJ2K_SAVE_REQUEST saveRequest{};
  saveRequest.size = VTJ2K_SAVE_REQUEST_SIZE;
  saveRequest.fileName = VTJ2K_MEMORY_FILE_NAME;
  // The data pointer starts null, so the block has to be allocated during save.
  saveRequest.file.growable = 1;
  saveRequest.bitmap = &bitmap.record;
  saveRequest.pixelBytes = bitmap.pixels.size();
  saveRequest.bitsPerPixel = 48;
  saveRequest.isSigned = 1;
  saveRequest.options = &options;
  ASSERT_EQ(save(&saveRequest), VTJ2K_OK);

  VTJ2K_INFO_REQUEST infoRequest{};
  infoRequest.size = VTJ2K_INFO_REQUEST_SIZE;
  infoRequest.fileName = VTJ2K_MEMORY_FILE_NAME;
  // Copies the record, not the bytes: both requests point at one block, which is freed once,
  // through saveRequest.
  infoRequest.file = saveRequest.file;
  ASSERT_EQ(info(&infoRequest), VTJ2K_OK);
  EXPECT_EQ(infoRequest.width, 33);
  EXPECT_EQ(infoRequest.height, 17);
  EXPECT_EQ(infoRequest.components, 3);
  EXPECT_EQ(infoRequest.bitsPerPixel, 48);
  EXPECT_EQ(infoRequest.isSigned, 1);

  TestBitmap out(33, 17, 48, VTR_ORDER_BGR);
  VTJ2K_LOAD_REQUEST loadRequest{};
  loadRequest.size = VTJ2K_LOAD_REQUEST_SIZE;
  loadRequest.fileName = VTJ2K_MEMORY_FILE_NAME;
  loadRequest.file = saveRequest.file;
  loadRequest.bitmap = &out.record;
  loadRequest.pixelBytes = out.pixels.size();
  loadRequest.bitsPerPixel = 48;
  EXPECT_EQ(load(&loadRequest), VTJ2K_OK);
  std::free(saveRequest.file.data); // the C heap, whichever side allocated it
  EXPECT_EQ(out.load(16, true).values, samples.values);
}

} // namespace
} // namespace j2ktest
