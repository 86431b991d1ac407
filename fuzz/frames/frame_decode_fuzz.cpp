// libFuzzer harness: the decoding of damaged frames (frame_decode.h).
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "frame_decode.h"

// The codec modules stay loaded for the whole run: each data set loads and releases them, and
// the coverage counters of a module that is unloaded would be read after it is gone.
extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  const std::filesystem::path folder = std::filesystem::absolute((*argv)[0]).parent_path();
  for (const char *module : {"libVFCMP14S.so", "libVFJ2K14S.so", "libREDIR14E.so"})
    if (!dlopen((folder / module).c_str(), RTLD_NOW | RTLD_NODELETE))
      std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzzframes::DecodeFrames(data, size))
    std::abort();
  return 0;
}
