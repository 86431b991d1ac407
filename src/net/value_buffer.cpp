/*
 * Owns one heap block and its length, both changed together. A null pointer goes with size 0, so a
 * size of 0 frees the block.
 */
#include "net/value_buffer.h"

#include <cstring>
#include <utility>

#include "core/allocator.h"

namespace vtdic::net {

bool ValueBuffer::Assign(const uint8_t *bytes, size_t length) {
  if (length == 0) {
    Clear();
    return true;
  }
  auto *copy = static_cast<uint8_t *>(ValueAlloc(length, 1));
  if (!copy)
    return false;
  std::memcpy(copy, bytes, length);
  // The old block goes only after the copy, so bytes may point into this buffer's own content.
  Clear();
  m_data = copy;
  m_size = length;
  return true;
}

bool ValueBuffer::Resize(size_t size) {
  if (size == 0) {
    Clear();
    return true;
  }
  auto *grown = static_cast<uint8_t *>(m_data ? ValueRealloc(m_data, size) : ValueAlloc(size, 1));
  if (!grown)
    return false;
  m_data = grown;
  m_size = size;
  return true;
}

void ValueBuffer::Clear() {
  if (m_data)
    ValueFree(m_data);
  m_data = nullptr;
  m_size = 0;
}

void ValueBuffer::Swap(ValueBuffer &other) noexcept {
  std::swap(m_data, other.m_data);
  std::swap(m_size, other.m_size);
}

} // namespace vtdic::net
