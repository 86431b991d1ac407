/*
 * Routes value allocations to one of two kernel allocator families, chosen by a process-wide
 * atomic mode that is read afresh on each call; blocks carry no mark of their family here, so the
 * mode must be the same when they are resized or freed.
 */
#include "core/allocator.h"

#include <atomic>

#include <vtr/kernel.h>

namespace vtdic {
namespace {

// Mode 1 is selected when the library is loaded.
std::atomic<int> g_mode{1};

} // namespace

void *ValueAlloc(size_t count, size_t size) {
  return g_mode.load(std::memory_order_relaxed) == 2 ? VtrAlloc2(count, size)
                                                     : VtrAlloc1(count, size);
}

void *ValueRealloc(void *block, size_t size) {
  return g_mode.load(std::memory_order_relaxed) == 2 ? VtrRealloc2(block, size)
                                                     : VtrRealloc1(block, size);
}

void ValueFree(void *block) {
  if (g_mode.load(std::memory_order_relaxed) == 2)
    VtrFree2(block);
  else
    VtrFree1(block);
}

int SetAllocationMode(int mode) {
  if (mode != 1 && mode != 2)
    return 0;
  // Swapping in one step gives concurrent callers consistent previous modes.
  return g_mode.exchange(mode);
}

int AllocationMode() { return g_mode.load(std::memory_order_relaxed); }

} // namespace vtdic
