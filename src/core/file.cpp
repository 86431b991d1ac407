// VDicomFile: opening, adopting and closing. Reads, writes and seeks are in file_io.cpp and
// file_memory.cpp.
#include <vtdic/file.h>

#include <string>

#include "core/thread_io.h"
#include "platform/posix_file.h"
#include "platform/temp_file.h"

namespace {

constexpr int kCallbackPermission = VTR_PERMIT_READ | VTR_PERMIT_WRITE; // 0600

// The open callback's mode for the object's flags, in the callbacks' C-runtime numbering.
int CallbackOpenMode(uint16_t flags) {
  int mode;
  if (flags & kFileCreate) {
    mode = VTR_OPEN_READ_WRITE | VTR_OPEN_CREATE | VTR_OPEN_TRUNCATE;
    if (flags & kFileDeleteOnClose)
      mode |= VTR_OPEN_TEMPORARY;
  } else {
    bool readOnly = (flags & kFileRead) && !(flags & kFileWrite);
    mode = readOnly ? VTR_OPEN_READ_ONLY : VTR_OPEN_READ_WRITE;
  }
  return mode | VTR_OPEN_BINARY | VTR_OPEN_RANDOM;
}

} // namespace

VDicomFile::~VDicomFile() { Detach(); }

void VDicomFile::Reset(uint16_t flags) {
  m_handle = kFileNoHandle;
  m_flags = flags;
  m_size = 0;
  m_position = 0;
  m_pMemory = nullptr;
  m_capacity = 0;
  m_callbackPointer = -1;
  DropReadAhead();
}

void VDicomFile::Detach() {
  Close(0);
  // A block the object grew by itself has no other owner; a plain close keeps it readable,
  // but once the object moves on nobody could free it.
  if (m_blockAllocatedHere)
    ReleaseMemory();
}

unsigned int VDicomFile::Open(const char *name, uint16_t flags) {
  Detach();
  Reset(flags);
  m_name = name ? name : "";
  if (InMemory())
    return 1;
  return OpenFile(name);
}

unsigned int VDicomFile::OpenFile(const char *name) {
  const bool create = m_flags & kFileCreate;
  const bool temporary = create && (m_flags & kFileTemporary);
  const bool deleteOnClose = m_flags & kFileDeleteOnClose;
  std::string folder;
  if (temporary)
    folder = m_name.empty() ? vtdic::CurrentThreadIo().tempFolder : m_name;

  intptr_t handle = kFileNoHandle;
  if (ThroughCallbacks()) {
    std::string path = m_name;
    if (temporary) {
      // The callbacks open by name only: reserve a unique name exclusively, then let them open
      // (and, for delete-on-close, unlink) that file.
      int reserved = vtdic::platform::CreateTempFile(folder, false, &path);
      if (reserved < 0)
        return 0;
      vtdic::platform::CloseFile(reserved);
    }
    const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
    handle = io.open(path.c_str(), CallbackOpenMode(m_flags), kCallbackPermission, io.openUser);
    if (handle == VTR_FILE_FAILED && temporary)
      vtdic::platform::RemoveFile(path.c_str());
  } else if (temporary) {
    handle = vtdic::platform::CreateTempFile(folder, deleteOnClose, nullptr);
  } else {
    vtdic::platform::FileOpenMode mode;
    mode.read = m_flags & kFileRead;
    mode.write = m_flags & kFileWrite;
    mode.create = create;
    mode.deleteOnClose = deleteOnClose;
    handle = vtdic::platform::OpenFile(name, mode);
  }
  if (handle == kFileNoHandle)
    return 0;
  if (AdoptFileHandle(handle))
    return 1;
  m_handle = handle; // made here, so closed here
  Close(1);
  return 0;
}

// Takes over an open handle and learns its position and size; false (handle not kept) when
// either cannot be read or lies beyond what 32-bit positions reach.
bool VDicomFile::AdoptFileHandle(intptr_t handle) {
  int64_t position;
  int64_t size;
  if (ThroughCallbacks()) {
    const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
    position = io.seek(handle, 0, kSeekCurrent, io.seekUser);
    size = io.seek(handle, 0, kSeekEnd, io.seekUser);
    if (position < 0 || size < 0 || io.seek(handle, position, kSeekStart, io.seekUser) != position)
      return false;
    m_callbackPointer = position;
  } else {
    if (handle < 0 || handle > INT32_MAX)
      return false;
    position = vtdic::platform::FileOffset(static_cast<int>(handle));
    size = vtdic::platform::FileSize(static_cast<int>(handle));
  }
  if (position < 0 || size < 0 || position > kFileMaxSize || size > kFileMaxSize)
    return false;
  m_handle = handle;
  m_position = static_cast<uint32_t>(position);
  m_size = static_cast<uint32_t>(size);
  return true;
}

void VDicomFile::Close(unsigned int force) {
  // Even a close that keeps a caller's handle open forgets what was read ahead: whoever holds
  // the handle may write through it next.
  DropReadAhead();
  m_pReadAhead.reset();
  if (!force && !(m_flags & kFileOwned))
    return;
  if (InMemory()) {
    ReleaseMemory();
    m_size = 0;
    m_position = 0;
    return;
  }
  if (m_handle == kFileNoHandle)
    return;
  if (ThroughCallbacks()) {
    const vtdic::IoCallbacks &io = vtdic::CurrentThreadIo().callbacks;
    io.close(m_handle, io.closeUser);
  } else {
    vtdic::platform::CloseFile(static_cast<int>(m_handle));
  }
  m_handle = kFileNoHandle;
  m_callbackPointer = -1;
}

unsigned int VDicomFile::SetHandle(intptr_t handle, uint16_t flags) {
  Detach();
  Reset(flags);
  // Memory blocks are adopted by the other overload: a pointer does not travel as a handle.
  if (handle == kFileNoHandle || InMemory())
    return 0;
  return AdoptFileHandle(handle) ? 1 : 0;
}

unsigned int VDicomFile::SetHandle(void *block, uint32_t size, uint16_t flags) {
  Detach();
  Reset(flags | kFileMemory);
  if (size > kFileMaxSize)
    return 0;
  m_pMemory = static_cast<uint8_t *>(block);
  m_size = m_capacity = block ? size : 0;
  return 1;
}

unsigned int VDicomFile::SetMemoryBuffer(uint8_t *data, uint32_t length, unsigned int fixed) {
  Detach();
  if (!data || length == 0 || length > kFileMaxSize)
    return 0;
  const uint32_t position = m_position; // kept as it was
  Reset(kFileMemory | kFileCallerBlock | (fixed ? kFileNoTruncate : 0));
  m_position = position;
  m_pMemory = data;
  m_size = m_capacity = length;
  return 1;
}
