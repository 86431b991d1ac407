/*
 * Keeps a C-heap block and its size in step, with allocation being a resize of an empty block.
 */
#include "platform/memory_block.h"

#include <cstdlib>
#include <cstring>

namespace vtdic::platform {

MemoryBlock AllocateMemoryBlock(size_t size) {
  MemoryBlock block;
  ResizeMemoryBlock(block, size);
  return block;
}

bool ResizeMemoryBlock(MemoryBlock &block, size_t size) {
  if (size == 0) {
    FreeMemoryBlock(block);
    return true;
  }
  auto *data = static_cast<uint8_t *>(std::realloc(block.data, size));
  if (!data)
    return false;
  // Growing from 16 to 24 clears bytes 16 to 23; a new block has size 0, so all of it is cleared.
  if (size > block.size)
    std::memset(data + block.size, 0, size - block.size);
  block.data = data;
  block.size = size;
  return true;
}

void FreeMemoryBlock(MemoryBlock &block) {
  std::free(block.data);
  block = MemoryBlock{};
}

} // namespace vtdic::platform
