// The JPEG and JPEG 2000 codec modules of a data set: each loaded by name from the library's
// folder the first time a frame is decoded or coded with it, and released with the data set. A
// missing module or entry point leaves its pointer null; decoding a frame of that compression then
// reports 231 or 232 while native and RLE frames still decode.
#ifndef VTDIC_IMAGING_DECODE_CODEC_MODULES_H
#define VTDIC_IMAGING_DECODE_CODEC_MODULES_H

#include <string>

#include <vtmodules/j2k.h>
#include <vtmodules/jpeg.h>

namespace vtdic::imaging {

struct J2kEntries {
  VtJ2kInfoEntry *info = nullptr;
  VtJ2kLoadEntry *load = nullptr;
  VtJ2kSaveEntry *save = nullptr; // null alone when the module cannot code
};

class CodecModules {
public:
  CodecModules() = default;
  ~CodecModules();
  CodecModules(const CodecModules &) = delete;
  CodecModules &operator=(const CodecModules &) = delete;

  // Where the modules are looked for; the library's folder unless set before the first use.
  void UseFolder(const std::string &folder) { m_folder = folder; }
  VtJpegLoadBuffer *JpegLoad();
  VtJpegSaveBuffer *JpegSave();
  const J2kEntries &J2k();

private:
  void *Load(const char *name);

  std::string m_folder;
  bool m_jpegLoaded = false;
  void *m_jpeg = nullptr;
  VtJpegLoadBuffer *m_jpegLoad = nullptr;
  VtJpegSaveBuffer *m_jpegSave = nullptr;
  bool m_j2kLoaded = false;
  void *m_j2k = nullptr;
  J2kEntries m_j2kEntries;
};

} // namespace vtdic::imaging

#endif
