#include "dataset/storage/scratch_storage.h"

namespace vtdic {
namespace {

constexpr uint16_t kMemoryFlags = kFileMemory | kFileRead | kFileWrite | kFileOwned;
// The temporary file is made by a helper object that does not own it, so that its handle can
// be handed to the scratch object, which then owns it.
constexpr uint16_t kUnownedScratchFile = kFileScratch & ~kFileOwned;
constexpr uint16_t kAdoptedFileFlags = kFileRead | kFileWrite | kFileOwned | kFileDeleteOnClose;

} // namespace

ScratchStorage::ScratchStorage(const char *folder) : m_folder(folder ? folder : "") {
  m_file.Open(nullptr, kMemoryFlags);
}

void ScratchStorage::Clear() { m_file.Open(nullptr, kMemoryFlags); }

bool ScratchStorage::Append(const void *data, uint32_t length, uint32_t *offset) {
  const uint32_t end = m_file.GetSize();
  const uint64_t newEnd = uint64_t{end} + length;
  if (newEnd > kFileMaxSize)
    return false;
  if (!InFile() && newEnd > m_spillSize && !MoveToFile())
    return false;
  *offset = end;
  if (length == 0)
    return true;
  if (data)
    return m_file.Seek(end, kSeekStart) && m_file.Write(data, length);
  // Zero bytes: memory blocks and files both read a gap left by a seek as zeros.
  static const uint8_t zero = 0;
  return m_file.Seek(newEnd - 1, kSeekStart) && m_file.Write(&zero, 1);
}

bool ScratchStorage::MoveToFile() {
  VDicomFile spill;
  if (!spill.Open(m_folder.c_str(), kUnownedScratchFile))
    return false;
  const uint32_t size = m_file.GetSize();
  if (size && !(spill.Write(m_file.GetMemory(), size))) {
    spill.Close(1);
    return false;
  }
  const intptr_t handle = spill.GetHandle();
  if (!m_file.SetHandle(handle, kAdoptedFileFlags)) {
    // The memory block is gone with the failed adoption; close the file the helper made.
    spill.Close(1);
    Clear();
    return false;
  }
  return true;
}

} // namespace vtdic
