// Arbitrary bytes as an annotation file: every page that loads must save and load back to the
// same bytes, and deleting or adding a page must keep the file readable or refuse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vtmodules/annotation.h>

namespace {

constexpr uint32_t kPagesTried = 8;

std::vector<uint8_t> SaveAlone(VtAnnObject *container) {
  uint8_t *block = nullptr;
  uint32_t size = 0;
  if (V_AnnSaveMemory(container, VTANN_FORMAT_NATIVE, 0, &block, &size, nullptr) != VTANN_SUCCESS)
    std::abort(); // a loaded page always saves
  std::vector<uint8_t> bytes(block, block + size);
  std::free(block);
  return bytes;
}

void RoundTrip(VtAnnObject *container) {
  std::vector<uint8_t> saved = SaveAlone(container);
  VtAnnObject *again = nullptr;
  if (saved.size() % 2 || V_AnnLoadMemory(saved.data(), static_cast<uint32_t>(saved.size()), &again,
                                          nullptr) != VTANN_SUCCESS)
    std::abort();
  if (SaveAlone(again) != saved)
    std::abort();
  V_AnnDestroy(again);
}

// The input in a C-heap block, as the library hands page values to the module.
uint8_t *Copy(const uint8_t *data, size_t size) {
  auto *block = static_cast<uint8_t *>(std::malloc(size ? size : 1));
  if (block && size)
    std::memcpy(block, data, size);
  return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1u << 20)
    return 0;
  const auto length = static_cast<uint32_t>(size);
  static const uint8_t none = 0;
  const uint8_t *bytes = size ? data : &none;
  VtAnnObject *first = nullptr;
  for (uint32_t page = 0; page < kPagesTried; ++page) {
    _LOADFILEOPTION options = {VTANN_LOADFILEOPTION_SIZE, page};
    VtAnnObject *container = nullptr;
    if (V_AnnLoadMemory(bytes, length, &container, &options) != VTANN_SUCCESS)
      break;
    RoundTrip(container);
    if (first)
      V_AnnDestroy(container);
    else
      first = container;
  }

  uint8_t *edited = Copy(data, size);
  uint32_t editedSize = length;
  if (edited && V_AnnDeletePageMemory(edited, &editedSize, 0) == VTANN_SUCCESS &&
      editedSize > length)
    std::abort();
  std::free(edited);

  if (first) {
    uint8_t *grown = Copy(data, size);
    uint32_t grownSize = length;
    _SAVEFILEOPTION append = {VTANN_SAVEFILEOPTION_SIZE, VTANN_PAGE_APPEND};
    if (grown && V_AnnSaveMemory(first, VTANN_FORMAT_NATIVE, 0, &grown, &grownSize, &append) ==
                     VTANN_SUCCESS) {
      VtAnnObject *last = nullptr;
      if (V_AnnLoadMemory(grown, grownSize, &last, nullptr) != VTANN_SUCCESS)
        std::abort();
      V_AnnDestroy(last);
    }
    std::free(grown);
    V_AnnDestroy(first);
  }
  return 0;
}
