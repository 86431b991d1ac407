// Where the writer's bytes go: into a file object through a write-behind buffer, optionally
// deflated from some point on, or nowhere, only counted (to measure lengths and offsets with
// the very code that writes them).
#ifndef VTDIC_DATASET_IO_ENCODED_OUTPUT_H
#define VTDIC_DATASET_IO_ENCODED_OUTPUT_H

#include <cstdint>
#include <memory>

#include <vtdic/file.h>

#include "dataset/io/piece_list.h"

namespace vtdic {

class EncodedOutput {
public:
  // Null file: count only.
  explicit EncodedOutput(VDicomFile *file);
  // Into a piece list, which may refer to file ranges instead of holding their bytes; it cannot
  // deflate.
  explicit EncodedOutput(PieceList &pieces);
  ~EncodedOutput();
  EncodedOutput(const EncodedOutput &) = delete;
  EncodedOutput &operator=(const EncodedOutput &) = delete;

  bool Counting() const { return m_file == nullptr && m_pieces == nullptr; }
  // Whether ReferTo can stand for Put.
  bool Recording() const { return m_pieces != nullptr; }
  // Recording outputs: count bytes at offset of the open file fd, as they stand there.
  bool ReferTo(int fd, uint64_t offset, uint32_t count);
  // Outputs into a descriptor file, not deflating: up to count bytes at offset of the open file
  // fd copied by the system; the bytes copied (0 when it cannot, and then nothing happened).
  uint32_t CopyIn(int fd, uint64_t offset, uint32_t count);
  // Bytes put so far, before deflation.
  uint64_t Count() const { return m_count; }
  bool Put(const void *bytes, uint32_t count);
  // Counts bytes without having them; counting outputs only.
  void Skip(uint32_t count) { m_count += count; }
  // Everything put from now on is deflated (a raw deflate stream).
  bool StartDeflate();
  // Ends the deflate stream and writes out what is buffered; false when anything failed.
  bool Finish();

private:
  struct DeflateState;
  bool Emit(const uint8_t *bytes, uint32_t count);
  bool Deflate(const uint8_t *bytes, uint32_t count, bool finish);

  VDicomFile *m_file = nullptr;
  PieceList *m_pieces = nullptr;
  std::unique_ptr<uint8_t[]> m_buffer;
  uint32_t m_used = 0;
  uint64_t m_count = 0;
  bool m_failed = false;
  std::unique_ptr<DeflateState> m_deflate;
};

} // namespace vtdic

#endif
