// The reader's view of its input: a read-ahead window over a range of a file object, so that
// element headers cost no file call of their own. Memory inputs are read in place.
#ifndef VTDIC_DATASET_IO_INPUT_WINDOW_H
#define VTDIC_DATASET_IO_INPUT_WINDOW_H

#include <cstdint>
#include <memory>

#include <vtdic/file.h>

namespace vtdic {

class InputWindow {
public:
  // Bytes read ahead from files, one file read each; also the most that Peek hands out at once.
  static constexpr uint32_t kSize = kFilePieceSize;

  // Reads file from begin up to end. Positions are offsets in the file. False when no memory
  // for the window could be had.
  bool Attach(VDicomFile *file, uint64_t begin, uint64_t end);
  VDicomFile *File() const { return m_file; }
  uint64_t Position() const { return m_position; }
  uint64_t End() const { return m_end; }
  // May lie past the end: nothing is read until bytes are asked for.
  void MoveTo(uint64_t position) { m_position = position; }
  // True once a read of bytes that lie before the end failed.
  bool Failed() const { return m_failed; }

  // Points at up to count (at most kSize) bytes at the position without consuming them;
  // *available says how many there are before the end. Null when a read fails.
  const uint8_t *Peek(uint32_t count, uint32_t *available);
  // Consumes count bytes; false when fewer are left or a read fails.
  bool Read(void *buffer, uint32_t count);
  // Where the four bytes first occur between the position and limit, or limit when nowhere
  // (also after a read failure, see Failed).
  uint64_t Find(const uint8_t (&pattern)[4], uint64_t limit);

private:
  bool Fill(uint32_t count);

  VDicomFile *m_file = nullptr;
  uint64_t m_end = 0;
  uint64_t m_position = 0;
  std::unique_ptr<uint8_t[]> m_buffer;
  uint64_t m_bufferStart = 0;
  uint32_t m_bufferLength = 0;
  bool m_failed = false;
};

} // namespace vtdic

#endif
