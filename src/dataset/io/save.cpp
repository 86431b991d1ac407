// VDicomDS: saving to a file by name or to a caller's file object.
#include <vtdic/dataset.h>

#include <string>

#include "core/thread_io.h"
#include "dataset/io/writer.h"
#include "platform/posix_file.h"
#include "platform/replace_file.h"
#include "platform/temp_file.h"

namespace {

// The thread's I/O callbacks are the kernel's own: names are names of real files.
bool CallbacksReachFiles() {
  const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
  return io.open == VtrFileOpen && io.read == VtrFileRead && io.write == VtrFileWrite &&
         io.seek == VtrFileSeek && io.close == VtrFileClose;
}

} // namespace

uint16_t VDicomDS::SaveDS(VDicomFile *file, uint16_t flags) {
  // Writing into the input would overwrite the values being written.
  if (!file || file == m_pInput)
    return VTDIC_ERR_ARGUMENT;
  uint16_t completed;
  uint16_t result = VDicomDSWriter::CompleteFlags(*this, flags, &completed);
  if (result == VTDIC_OK)
    result = VDicomDSWriter::Save(*this, file, completed);
  file->Close(0);
  return result;
}

// The new file is written beside the target (the file a symbolic link leads to) under a
// temporary name and renamed over it only when complete: a failed save leaves the old file, and saving over the file this data set
// still reads its values from is safe (the old data lives on until the input is closed).
// Callbacks that lead elsewhere than to real files get the target itself, which a failed
// save removes; the file the data set reads from is refused then.
uint16_t VDicomDS::SaveDS(const char *fileName, uint16_t flags) {
  uint16_t completed;
  if (const uint16_t result = VDicomDSWriter::CompleteFlags(*this, flags, &completed);
      result != VTDIC_OK)
    return result;
  if (!fileName || !*fileName)
    return VTDIC_ERR_OPEN;
  VDicomFile output;
  if (!CallbacksReachFiles()) {
    // Truncating the input would destroy the values being written.
    if (m_pInput->GetHandle() != kFileNoHandle && m_pInput->GetName() == fileName)
      return VTDIC_ERR_OPEN;
    if (!output.Open(fileName, kFileSaveByName))
      return VTDIC_ERR_OPEN;
    const uint16_t result = VDicomDSWriter::Save(*this, &output, completed);
    output.Close(0);
    if (result != VTDIC_OK)
      vtdic::platform::RemoveFile(fileName);
    return result;
  }

  // Through a symbolic link the file it leads to is replaced, and the link stays.
  const std::string target = vtdic::platform::LinkTarget(fileName);
  if (!vtdic::platform::IsReplaceable(target))
    return VTDIC_ERR_OPEN;
  std::string temporary;
  // Made with the permissions of a new file; ReplaceFile gives it an existing target's.
  const int fd = vtdic::platform::CreateTempFile(vtdic::platform::FolderOf(target), false,
                                                 &temporary, 0666);
  if (fd < 0)
    return VTDIC_ERR_OPEN;
  if (!output.SetHandle(fd, kFileRead | kFileWrite | kFileOwned)) {
    vtdic::platform::CloseFile(fd);
    vtdic::platform::RemoveFile(temporary.c_str());
    return VTDIC_ERR_OPEN;
  }
  uint16_t result = VDicomDSWriter::Save(*this, &output, completed);
  output.Close(0);
  if (result == VTDIC_OK && !vtdic::platform::ReplaceFile(temporary, target))
    result = VTDIC_ERR_WRITE;
  if (result != VTDIC_OK)
    vtdic::platform::RemoveFile(temporary.c_str());
  return result;
}
