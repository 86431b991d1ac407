/*
 * Loads each codec module on first request and caches its entry points until the destructor
 * unloads it, so pointers handed out must not outlive the object.
 */
#include "imaging/decode/codec_modules.h"

#include "platform/module.h"

namespace vtdic::imaging {

CodecModules::~CodecModules() {
  platform::UnloadModule(m_jpeg);
  platform::UnloadModule(m_j2k);
}

void *CodecModules::Load(const char *name) {
  return m_folder.empty() ? platform::LoadModule(name) : platform::LoadModuleFrom(m_folder, name);
}

VtJpegLoadBuffer *CodecModules::JpegLoad() {
  if (!m_jpegLoaded) {
    // Set before loading, so a failed load is not repeated for every frame.
    m_jpegLoaded = true;
    m_jpeg = Load(VTJPEG_MODULE_NAME);
    m_jpegLoad = platform::FindEntry<VtJpegLoadBuffer *>(m_jpeg, VTJPEG_LOAD_ENTRY);
    m_jpegSave = platform::FindEntry<VtJpegSaveBuffer *>(m_jpeg, VTJPEG_SAVE_ENTRY);
  }
  return m_jpegLoad;
}

VtJpegSaveBuffer *CodecModules::JpegSave() {
  JpegLoad();
  return m_jpegSave;
}

const J2kEntries &CodecModules::J2k() {
  if (!m_j2kLoaded) {
    m_j2kLoaded = true;
    m_j2k = Load(VTJ2K_MODULE_NAME);
    m_j2kEntries.info = platform::FindEntry<VtJ2kInfoEntry *>(m_j2k, VTJ2K_ENTRY_INFO);
    m_j2kEntries.load = platform::FindEntry<VtJ2kLoadEntry *>(m_j2k, VTJ2K_ENTRY_LOAD);
    // Info and load count only as a pair, so callers need to test just one.
    if (!m_j2kEntries.info || !m_j2kEntries.load)
      m_j2kEntries = {};
    m_j2kEntries.save = platform::FindEntry<VtJ2kSaveEntry *>(m_j2k, VTJ2K_ENTRY_SAVE);
  }
  return m_j2kEntries;
}

} // namespace vtdic::imaging
