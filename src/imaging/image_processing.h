// The image-processing module libREDIR14E.so of a data set: loaded by name from the library's
// folder on first use and released with the data set. A missing module or entry point leaves
// its pointer null; the operations that need it then report 215.
#ifndef VTDIC_IMAGING_IMAGE_PROCESSING_H
#define VTDIC_IMAGING_IMAGE_PROCESSING_H

#include <string>

#include <vtmodules/imgproc.h>

namespace vtdic::imaging {

class ImageProcessing {
public:
  ImageProcessing() = default;
  ~ImageProcessing();
  ImageProcessing(const ImageProcessing &) = delete;
  ImageProcessing &operator=(const ImageProcessing &) = delete;

  // Where the module is looked for; the library's folder unless set before the first use.
  void UseFolder(const std::string &folder) { m_folder = folder; }
  const VtImgProcEntries &Entries();

private:
  bool m_loaded = false;
  std::string m_folder;
  void *m_module = nullptr;
  VtImgProcEntries m_entries = {};
};

} // namespace vtdic::imaging

#endif
