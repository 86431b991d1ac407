#include "net/message_assembly.h"

#include <vtdic/results.h>

#include <cstring>

#include "dataset/iod/no_class.h"

namespace vtdic::net {
namespace {

constexpr uint16_t kCommandEncoding = VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR;
constexpr uint32_t kDataSetType = 0x00000800;
constexpr uint16_t kNoDataSet = 0x0101;

} // namespace

MessageAssembly::MessageAssembly(const char *temporaryPath)
    : m_dataFile(temporaryPath), m_command(temporaryPath), m_data(temporaryPath) {
  m_commandFile.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  m_dataFile.SetSpillSize(kDataInMemory);
}

void MessageAssembly::Empty(VDicomFile &file) {
  file.Seek(0, kSeekStart);
  file.Write(nullptr, 0);
}

bool MessageAssembly::AppendCommand(const uint8_t *bytes, size_t count) {
  if (m_commandFile.GetSize() + count > kMaxCommandSet) {
    Empty(m_commandFile);
    return false;
  }
  return !count || m_commandFile.Write(bytes, static_cast<uint32_t>(count));
}

// Once the data set has moved into its file, small fragments gather in memory and go there a
// few hundred KiB at a time rather than one write each; large ones go at once.
bool MessageAssembly::AppendData(const uint8_t *bytes, size_t count) {
  if (count > kFileMaxSize - m_dataFile.File()->GetSize() - m_pendingUsed) {
    ClearData();
    return false;
  }
  if (m_dataFile.InFile() && count < kGatheredFragment &&
      (m_pending.Data() || m_pending.Resize(kWriteBehind))) {
    if (m_pendingUsed + count > kWriteBehind && !WritePending())
      return false;
    std::memcpy(m_pending.Data() + m_pendingUsed, bytes, count);
    m_pendingUsed += count;
    return true;
  }
  uint32_t offset;
  if (!WritePending() || !m_dataFile.Append(bytes, static_cast<uint32_t>(count), &offset)) {
    ClearData();
    return false;
  }
  return true;
}

bool MessageAssembly::WritePending() {
  uint32_t offset;
  const size_t used = m_pendingUsed;
  m_pendingUsed = 0;
  if (used && !m_dataFile.Append(m_pending.Data(), static_cast<uint32_t>(used), &offset)) {
    ClearData();
    return false;
  }
  return true;
}

uint16_t MessageAssembly::LoadCommand() {
  // The command set keeps reading its values from the bytes it was loaded from, while the
  // file takes the fragments of the next command.
  m_command.InitDS(kNoClass, kCommandEncoding);
  const bool copied = m_loadedCommand.Assign(m_commandFile.GetMemory(), m_commandFile.GetSize());
  const size_t size = m_commandFile.GetSize();
  Empty(m_commandFile);
  if (!size)
    return VTDIC_ERR_NOT_DICOM;
  if (!copied)
    return VTDIC_ERR_MEMORY;
  return m_command.LoadDSMemory(m_loadedCommand.Data(), static_cast<uint32_t>(size),
                                kCommandEncoding);
}

uint16_t MessageAssembly::LoadData(uint16_t flags) {
  if (!WritePending())
    return VTDIC_ERR_WRITE;
  m_pending.Clear();
  // A data set without elements (one empty last fragment) is a data set all the same: the
  // message it belongs to is handed on, not lost.
  if (!m_dataFile.File()->GetSize()) {
    m_data.InitDS(kNoClass, flags | VTDIC_DS_RAW);
    return VTDIC_OK;
  }
  return m_data.LoadDS(m_dataFile.File(), flags | VTDIC_DS_RAW);
}

bool MessageAssembly::CommandWantsData() {
  uint16_t type = kNoDataSet;
  return m_command.FindGetValue(nullptr, kDataSetType, &type, 0, 1, VTDIC_VALUE_SHORT) == 1 &&
         type != kNoDataSet;
}

void MessageAssembly::ClearCommand() {
  m_command.InitDS(kNoClass, kCommandEncoding);
  Empty(m_commandFile);
}

void MessageAssembly::ClearData() {
  m_data.InitDS(kNoClass, kCommandEncoding);
  m_dataFile.Clear();
  m_pending.Clear();
  m_pendingUsed = 0;
}

void MessageAssembly::Clear() {
  ClearCommand();
  ClearData();
}

} // namespace vtdic::net
