// The kernel's two allocator families. Both sit on the C heap; they are separate entry points so
// that every owner keeps releasing blocks through the family that made them.
#include <vtr/kernel.h>

#include <cstdlib>

namespace {

void *AllocateZeroed(size_t count, size_t size) {
  if (count == 0 || size == 0) {
    count = 1;
    size = 1;
  }
  return std::calloc(count, size); // calloc checks count * size for overflow
}

} // namespace

extern "C" {

void *VtrAlloc1(size_t count, size_t size) { return AllocateZeroed(count, size); }
void *VtrRealloc1(void *block, size_t size) { return std::realloc(block, size ? size : 1); }
void VtrFree1(void *block) { std::free(block); }

void *VtrAlloc2(size_t count, size_t size) { return AllocateZeroed(count, size); }
void *VtrRealloc2(void *block, size_t size) { return std::realloc(block, size ? size : 1); }
void VtrFree2(void *block) { std::free(block); }
}
