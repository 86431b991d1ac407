// The library-wide value allocator: the kernel family that the application selected.
#ifndef VTDIC_CORE_ALLOCATOR_H
#define VTDIC_CORE_ALLOCATOR_H

#include <cstddef>

namespace vtdic {

// Zero-filled allocation of count x size bytes from the selected family; null on failure.
void *ValueAlloc(size_t count, size_t size);
void *ValueRealloc(void *block, size_t size);
void ValueFree(void *block);

// Selects family 1 or 2 and returns the previous mode; any other mode returns 0 and changes
// nothing.
int SetAllocationMode(int mode);
int AllocationMode();

} // namespace vtdic

#endif
