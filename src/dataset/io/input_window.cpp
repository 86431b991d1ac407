#include "dataset/io/input_window.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vtdic {

bool InputWindow::Attach(VDicomFile *file, uint64_t begin, uint64_t end) {
  m_file = file;
  m_end = std::min<uint64_t>(end, file->GetSize());
  m_position = begin;
  m_bufferStart = 0;
  m_bufferLength = 0;
  m_failed = false;
  if (!m_buffer && !(file->GetFlags() & kFileMemory))
    m_buffer.reset(new (std::nothrow) uint8_t[kSize]);
  return m_buffer || (file->GetFlags() & kFileMemory);
}

// Makes the window hold count bytes from the position, or all that is left before the end.
bool InputWindow::Fill(uint32_t count) {
  const uint64_t wanted = m_position + count;
  if (m_position >= m_bufferStart && wanted <= m_bufferStart + m_bufferLength)
    return true;
  const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kSize, m_end - m_position));
  m_bufferStart = m_position;
  m_bufferLength = 0;
  // A memory file may have moved to disk since Attach (scratch storage that spilled).
  if (!m_buffer)
    m_buffer.reset(new (std::nothrow) uint8_t[kSize]);
  if (!m_buffer || !m_file->Seek(static_cast<int64_t>(m_position), kSeekStart) ||
      !m_file->Read(m_buffer.get(), length)) {
    m_failed = true;
    return false;
  }
  m_bufferLength = length;
  return true;
}

const uint8_t *InputWindow::Peek(uint32_t count, uint32_t *available) {
  static const uint8_t kNothing = 0;
  *available = 0;
  if (m_position >= m_end)
    return &kNothing;
  count = static_cast<uint32_t>(std::min<uint64_t>(std::min(count, kSize), m_end - m_position));
  *available = count;
  if (m_file->GetFlags() & kFileMemory) {
    // Fetched each time: a block that grows may move.
    const uint8_t *memory = m_file->GetMemory();
    if (!memory) {
      m_failed = true;
      return nullptr;
    }
    return memory + m_position;
  }
  if (!Fill(count))
    return nullptr;
  return m_buffer.get() + (m_position - m_bufferStart);
}

bool InputWindow::Read(void *buffer, uint32_t count) {
  auto *out = static_cast<uint8_t *>(buffer);
  while (count) {
    uint32_t available;
    const uint8_t *bytes = Peek(count, &available);
    if (!bytes || available == 0)
      return false;
    std::memcpy(out, bytes, available);
    out += available;
    count -= available;
    m_position += available;
  }
  return true;
}

uint64_t InputWindow::Find(const uint8_t (&pattern)[4], uint64_t limit) {
  const uint64_t start = m_position;
  limit = std::min(limit, m_end);
  uint64_t found = limit;
  while (m_position + sizeof pattern <= limit) {
    uint32_t available;
    const uint32_t span = static_cast<uint32_t>(std::min<uint64_t>(kSize, limit - m_position));
    const uint8_t *bytes = Peek(span, &available);
    if (!bytes)
      break;
    const uint8_t *hit = std::search(bytes, bytes + available, pattern, pattern + sizeof pattern);
    if (hit != bytes + available) {
      found = m_position + static_cast<uint64_t>(hit - bytes);
      break;
    }
    if (m_position + available >= limit)
      break;
    // The next span starts early enough to see a pattern cut by this one's end.
    m_position += available - (sizeof pattern - 1);
  }
  m_position = start;
  return found;
}

} // namespace vtdic
