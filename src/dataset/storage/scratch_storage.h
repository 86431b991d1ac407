// A data set's scratch storage: the bytes of every value set through the interface. It stays a
// memory block until it grows past the spill size and then moves into a temporary file that is
// unlinked at creation, so a process can hold thousands of data sets without a descriptor each.
// File() is the same object before and after the move: segments keep pointing at it.
#ifndef VTDIC_DATASET_STORAGE_SCRATCH_STORAGE_H
#define VTDIC_DATASET_STORAGE_SCRATCH_STORAGE_H

#include <cstdint>
#include <string>

#include <vtdic/file.h>

namespace vtdic {

class ScratchStorage {
public:
  static constexpr uint32_t kDefaultSpillSize = 4u << 20;

  // folder: where the temporary file goes; null or empty for the system's temporary folder.
  explicit ScratchStorage(const char *folder);
  ScratchStorage(const ScratchStorage &) = delete;
  ScratchStorage &operator=(const ScratchStorage &) = delete;

  VDicomFile *File() { return &m_file; }
  const VDicomFile *File() const { return &m_file; }
  bool InFile() const { return (m_file.GetFlags() & kFileMemory) == 0; }

  // Appends length bytes (zero bytes when data is null) at the end and gives their offset.
  // Fails when the storage would pass kFileMaxSize or cannot grow.
  bool Append(const void *data, uint32_t length, uint32_t *offset);
  // Drops every byte and returns to an empty memory block.
  void Clear();
  void SetSpillSize(uint32_t bytes) { m_spillSize = bytes; }

private:
  bool MoveToFile();

  VDicomFile m_file;
  std::string m_folder;
  uint32_t m_spillSize = kDefaultSpillSize;
};

} // namespace vtdic

#endif
