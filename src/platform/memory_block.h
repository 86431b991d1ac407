// Movable memory blocks: a C-heap block that travels with its size (there is no way to ask the
// heap for it).
#ifndef VTDIC_PLATFORM_MEMORY_BLOCK_H
#define VTDIC_PLATFORM_MEMORY_BLOCK_H

#include <cstddef>
#include <cstdint>

namespace vtdic::platform {

struct MemoryBlock {
  uint8_t *data = nullptr;
  size_t size = 0;
};

// A zero-filled block of size bytes; an empty block (data null) when size is 0 or memory is
// exhausted.
MemoryBlock AllocateMemoryBlock(size_t size);
// Grows (zero-filling the new bytes) or shrinks the block, which may move; size 0 frees it.
// On failure the block is unchanged and false is returned.
bool ResizeMemoryBlock(MemoryBlock &block, size_t size);
void FreeMemoryBlock(MemoryBlock &block);

} // namespace vtdic::platform

#endif
