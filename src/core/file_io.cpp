// VDicomFile: reads, writes and seeks, the read-ahead bytes of files, and the file back ends
// (descriptor or thread callbacks). Positions are computed in 64 bits; nothing may move past
// kFileMaxSize.
#include <vtdic/file.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/thread_io.h"
#include "platform/posix_file.h"

namespace {

// Reads of at least this many bytes go straight to the file: read ahead, such a read would
// leave room for at most one more like it while every byte was copied twice.
constexpr uint32_t kDirectReadSize = kFilePieceSize / 2;

} // namespace

unsigned int VDicomFile::Read(void *buffer, uint32_t count) {
  if (InMemory())
    return ReadMemory(buffer, count);
  if (m_handle == kFileNoHandle || (!buffer && count))
    return 0;
  const uint32_t available = m_position < m_size ? m_size - m_position : 0;
  const uint32_t wanted = std::min(count, available);
  return ReadFile(static_cast<uint8_t *>(buffer), wanted) == count ? 1 : 0;
}

// Serves what the read-ahead bytes hold at the position, then a small rest from one new fill
// and a large one (or any rest when no memory for read-ahead could be had) from the file.
uint32_t VDicomFile::ReadFile(uint8_t *bytes, uint32_t count) {
  const uint32_t done = CopyReadAhead(bytes, count);
  const uint32_t rest = count - done;
  if (rest == 0)
    return done;
  if (rest >= kDirectReadSize || !HaveReadAheadMemory())
    return done + TransferPieces(bytes + done, rest, false);
  if (!FillReadAhead(rest))
    return done;
  return done + CopyReadAhead(bytes + done, rest);
}

bool VDicomFile::HaveReadAheadMemory() {
  if (!m_pReadAhead)
    m_pReadAhead.reset(new (std::nothrow) uint8_t[kFilePieceSize]);
  return m_pReadAhead != nullptr;
}

// Copies up to count read-ahead bytes at the position and advances past them.
uint32_t VDicomFile::CopyReadAhead(uint8_t *bytes, uint32_t count) {
  if (!InReadAhead(m_position))
    return 0;
  const uint32_t copied = std::min(count, m_readAheadStart + m_readAheadLength - m_position);
  if (copied)
    std::memcpy(bytes, m_pReadAhead.get() + (m_position - m_readAheadStart), copied);
  m_position += copied;
  return copied;
}

// Replaces the read-ahead bytes with one read at the position: twice the last fill when the
// position lies within one fill's length after it, else kFileFirstReadAhead bytes, and at
// least the bytes wanted; never more than a piece or the rest of the file. False when nothing
// could be read.
bool VDicomFile::FillReadAhead(uint32_t wanted) {
  const uint64_t lastEnd = uint64_t{m_readAheadStart} + m_readAheadLength;
  const bool followsOn =
      m_readAheadLength && m_position >= lastEnd && m_position - lastEnd < m_readAheadLength;
  const uint32_t next = followsOn ? 2 * m_readAheadLength : kFileFirstReadAhead;
  const uint32_t fill = std::min(std::max(next, wanted), kFilePieceSize);
  DropReadAhead();
  if (m_position >= m_size)
    return false;
  const int64_t moved =
      TransferPiece(m_pReadAhead.get(), std::min(m_size - m_position, fill), false);
  if (moved <= 0)
    return false;
  m_readAheadStart = m_position;
  m_readAheadLength = static_cast<uint32_t>(moved);
  return true;
}

// True when position lies within the read-ahead bytes or just after the last of them.
bool VDicomFile::InReadAhead(uint32_t position) const {
  return m_readAheadLength && position >= m_readAheadStart &&
         position - m_readAheadStart <= m_readAheadLength;
}

void VDicomFile::DropReadAhead() { m_readAheadLength = 0; }

unsigned int VDicomFile::Write(const void *buffer, uint32_t count) {
  if (InMemory())
    return WriteMemory(buffer, count);
  if (m_handle == kFileNoHandle)
    return 0;
  DropReadAhead();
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
  uint32_t written =
      TransferPieces(static_cast<uint8_t *>(const_cast<void *>(buffer)), count, true);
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
  // Within the read-ahead bytes the callback file's pointer can wait for the next fill.
  return !ThroughCallbacks() || InReadAhead(m_position) || MoveCallbackPointer() ? 1 : 0;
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
