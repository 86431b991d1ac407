// What every filter entry point does around its work: check the request's size, install its
// file callbacks for the calling thread until it returns, load the file into a data set of its
// own, and choose the page.
#ifndef VTDIC_IMAGING_FILTER_FILTER_CALL_H
#define VTDIC_IMAGING_FILTER_FILTER_CALL_H

#include <cstdint>

#include <vtdic/dataset.h>
#include <vtdic/filter.h>

namespace vtdic::imaging {

// The request's callbacks in force on this thread while the object lives.
class InstalledIo {
public:
  explicit InstalledIo(const VTDIC_FILTER_IO *io);
  ~InstalledIo();
  InstalledIo(const InstalledIo &) = delete;
  InstalledIo &operator=(const InstalledIo &) = delete;

private:
  bool m_installed = false;
  VtrFileOpenFn m_open = nullptr;
  VtrFileReadFn m_read = nullptr;
  VtrFileWriteFn m_write = nullptr;
  VtrFileSeekFn m_seek = nullptr;
  VtrFileCloseFn m_close = nullptr;
  void *m_users[5] = {};
};

// The result of a failed load: VTDIC_FILTER_NOT_DICOM for "not DICOM", else NOT_LOADED.
int LoadFailure(uint16_t result);

// The page's frame of the root-level pixel data (pages from 1, clamped to those present), and
// the frame count; false without frames.
bool SelectPage(VDicomDS &ds, int32_t page, uint32_t &frame, uint32_t &frames);

} // namespace vtdic::imaging

#endif
