// VDicomFile: the memory back end. The block may be the caller's (never freed, grown or
// shrunk) or a C-heap block the object manages, with spare capacity so that many small writes
// do not reallocate every time.
#include <vtdic/file.h>

#include <algorithm>
#include <cstring>

#include "platform/memory_block.h"

unsigned int VDicomFile::ReadMemory(void *buffer, uint32_t count) {
  if (!m_pMemory || m_position > m_size || (!buffer && count))
    return 0;
  const uint32_t copied = std::min(count, m_size - m_position);
  if (copied)
    std::memcpy(buffer, m_pMemory + m_position, copied);
  m_position += copied;
  return copied == count ? 1 : 0;
}

unsigned int VDicomFile::WriteMemory(const void *buffer, uint32_t count) {
  if (count == 0)
    return TruncateMemory();
  if (!buffer)
    return 0;
  const uint64_t end = uint64_t{m_position} + count;
  if (end > kFileMaxSize)
    return 0;
  if (end > m_size) {
    if ((m_flags & kFileCallerBlock) || !ReserveMemory(static_cast<uint32_t>(end)))
      return 0;
    // A seek past the end leaves a gap: it reads as zero bytes, never as old heap contents.
    if (m_position > m_size)
      std::memset(m_pMemory + m_size, 0, m_position - m_size);
  }
  std::memcpy(m_pMemory + m_position, buffer, count);
  m_position = static_cast<uint32_t>(end);
  m_size = std::max(m_size, m_position);
  return 1;
}

// Ends the block at the position: frees it at 0, shrinks it, or extends it with zero bytes.
unsigned int VDicomFile::TruncateMemory() {
  if (m_flags & (kFileCallerBlock | kFileNoTruncate))
    return 0;
  if (!m_pMemory)
    return 1;
  if (m_position == 0) {
    ReleaseMemory();
    m_size = 0;
    return 1;
  }
  if (m_position > m_size) {
    if (!ReserveMemory(m_position))
      return 0;
    std::memset(m_pMemory + m_size, 0, m_position - m_size);
  } else {
    vtdic::platform::MemoryBlock block{m_pMemory, m_capacity};
    if (vtdic::platform::ResizeMemoryBlock(block, m_position)) {
      m_pMemory = block.data;
      m_capacity = m_position;
    }
  }
  m_size = m_position;
  return 1;
}

// Makes room for size bytes, growing the capacity geometrically; the block may move.
bool VDicomFile::ReserveMemory(uint32_t size) {
  if (size <= m_capacity && m_pMemory)
    return true;
  const bool fresh = !m_pMemory;
  const uint32_t doubled = m_capacity > kFileMaxSize / 2 ? kFileMaxSize : m_capacity * 2;
  vtdic::platform::MemoryBlock block{m_pMemory, m_capacity};
  if (!vtdic::platform::ResizeMemoryBlock(block, std::max(size, doubled)) &&
      !vtdic::platform::ResizeMemoryBlock(block, size))
    return false;
  m_pMemory = block.data;
  m_capacity = static_cast<uint32_t>(block.size);
  if (fresh)
    m_blockAllocatedHere = true;
  return true;
}

// Frees the block unless it is the caller's.
void VDicomFile::ReleaseMemory() {
  if (!(m_flags & kFileCallerBlock)) {
    vtdic::platform::MemoryBlock block{m_pMemory, m_capacity};
    vtdic::platform::FreeMemoryBlock(block);
  }
  m_pMemory = nullptr;
  m_capacity = 0;
  m_blockAllocatedHere = false;
}
