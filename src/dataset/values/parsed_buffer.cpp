/*
 * Places a size header in front of each buffer and hands out the address behind it, so ParsedSize
 * and FreeParsed accept only null or pointers that AllocateParsed returned.
 */
#include "dataset/values/parsed_buffer.h"

#include <cstdint>

#include "core/allocator.h"

namespace vtdic {
namespace {

// Padded to 16 bytes, so the values behind it keep the block's alignment up to 16.
struct alignas(16) Header {
  size_t size;
};

Header *HeaderOf(const void *values) {
  return reinterpret_cast<Header *>(const_cast<uint8_t *>(static_cast<const uint8_t *>(values)) -
                                    sizeof(Header));
}

} // namespace

void *AllocateParsed(size_t size) {
  // Otherwise the sum below could wrap and allocate too little.
  if (size > SIZE_MAX - sizeof(Header))
    return nullptr;
  auto *block = static_cast<Header *>(ValueAlloc(1, sizeof(Header) + size));
  if (!block)
    return nullptr;
  block->size = size;
  return block + 1;
}

size_t ParsedSize(const void *values) { return values ? HeaderOf(values)->size : 0; }

void FreeParsed(void *values) {
  if (values)
    ValueFree(HeaderOf(values));
}

} // namespace vtdic
