// VDicomFile: reads, writes and seeks, and the file back ends (descriptor or thread callbacks).
// Positions are computed in 64 bits; nothing may move past kFileMaxSize.
#include <vtdic/file.h>

#include <algorithm>

#include "core/thread_io.h"
#include "platform/posix_file.h"

unsigned int VDicomFile::Read(void *buffer, uint32_t count) {
  if (InMemory())
    return ReadMemory(buffer, count);
  if (m_handle == kFileNoHandle || (!buffer && count))
    return 0;
  const uint32_t available = m_position < m_size ? m_size - m_position : 0;
  const uint32_t wanted = std::min(count, available);
  return TransferPieces(static_cast<uint8_t *>(buffer), wanted, false) == count ? 1 : 0;
}

unsigned int VDicomFile::Write(const void *buffer, uint32_t count) {
  if (InMemory())
    return WriteMemory(buffer, count);
  if (m_handle == kFileNoHandle)
    return 0;
  if (count == 0) {
    // Truncation has no callback to go through: only descriptors can be cut.
    if (ThroughCallbacks() ||
        !vtdic::platform::TruncateFile(static_cast<int>(m_handle), m_position))
      return 0;
    m_size = m_position;
    return 1;
  }
  if (!buffer || uint64_t{m_position} + count > kFileMaxSize)
    return 0;
  // The shared transfer loop takes a mutable pointer; a write only reads through it.
  uint32_t written = TransferPieces(static_cast<uint8_t *>(const_cast<void *>(buffer)), count, true);
  m_size = std::max(m_size, m_position);
  return written == count ? 1 : 0;
}

unsigned int VDicomFile::Seek(int64_t offset, uint16_t origin) {
  int64_t base;
  switch (origin) {
  case kSeekStart:
    base = 0;
    break;
  case kSeekCurrent:
    base = m_position;
    break;
  case kSeekEnd:
    base = m_size;
    break;
  default:
    return 0;
  }
  // Both terms are bounded first, so the sum cannot overflow.
  if (offset > int64_t{kFileMaxSize} || offset < -int64_t{kFileMaxSize})
    return 0;
  const int64_t target = base + offset;
  if (target < 0 || target > int64_t{kFileMaxSize})
    return 0;
  m_position = static_cast<uint32_t>(target);
  if (InMemory())
    return 1;
  if (m_handle == kFileNoHandle)
    return 0;
  return !ThroughCallbacks() || MoveCallbackPointer() ? 1 : 0;
}

// Moves count bytes at the position in pieces, advancing the position by every byte moved;
// stops at the first piece that moves fewer bytes than asked.
uint32_t VDicomFile::TransferPieces(uint8_t *bytes, uint32_t count, bool write) {
  uint32_t done = 0;
  while (done < count) {
    const uint32_t piece = std::min(count - done, kFilePieceSize);
    const int64_t moved = TransferPiece(bytes + done, piece, write);
    if (moved > 0) {
      done += static_cast<uint32_t>(moved);
      m_position += static_cast<uint32_t>(moved);
    }
    if (moved != piece)
      break;
  }
  return done;
}

// One piece at the position; the bytes moved, or -1.
int64_t VDicomFile::TransferPiece(uint8_t *bytes, uint32_t count, bool write) {
  if (!ThroughCallbacks()) {
    const int fd = static_cast<int>(m_handle);
    return write ? vtdic::platform::WriteAt(fd, bytes, count, m_position)
                 : vtdic::platform::ReadAt(fd, bytes, count, m_position);
  }
  if (!MoveCallbackPointer())
    return -1;
  const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
  const uint32_t moved = write ? io.write(m_handle, bytes, count, io.writeUser)
                               : io.read(m_handle, bytes, count, io.readUser);
  if (moved == VTR_IO_FAILED || moved > count) {
    m_callbackPointer = -1; // where the failed call left it is unknown
    return -1;
  }
  m_callbackPointer += moved;
  return moved;
}

// Brings the callback file's own pointer to the position when it is elsewhere.
bool VDicomFile::MoveCallbackPointer() {
  if (m_callbackPointer == m_position)
    return true;
  const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
  const int64_t reached = io.seek(m_handle, m_position, kSeekStart, io.seekUser);
  m_callbackPointer = reached == int64_t{m_position} ? reached : -1;
  return m_callbackPointer == m_position;
}
