/*
 * Swaps a request's file callbacks into the calling thread, maps load errors to filter results and
 * turns a page number into a frame index. The swap must come before the load, which may read
 * through the callbacks. Page selection needs the loaded data set.
 */
#include "imaging/filter/filter_call.h"

#include <algorithm>

#include "core/thread_io.h"
#include "imaging/pixel_elements.h"

namespace vtdic::imaging {

InstalledIo::InstalledIo(const VTDIC_FILTER_IO *io) {
  if (!io)
    return;
  m_open = io->open;
  m_read = io->read;
  m_write = io->write;
  m_seek = io->seek;
  m_close = io->close;
  for (void *&user : m_users)
    user = io->user;
  ExchangeThreadIo(m_open, m_read, m_write, m_seek, m_close, m_users[0], m_users[1], m_users[2],
                   m_users[3], m_users[4]);
  m_installed = true;
}

InstalledIo::~InstalledIo() {
  if (m_installed) // the exchange handed back the callbacks that were in force
    ExchangeThreadIo(m_open, m_read, m_write, m_seek, m_close, m_users[0], m_users[1], m_users[2],
                     m_users[3], m_users[4]);
}

int LoadFailure(uint16_t result) {
  return result == VTDIC_ERR_NOT_DICOM ? VTDIC_FILTER_NOT_DICOM : VTDIC_FILTER_NOT_LOADED;
}

bool SelectPage(VDicomDS &ds, int32_t page, uint32_t &frame, uint32_t &frames) {
  _DICOMELEMENT *pixelData = RootPixelData(ds);
  frames = pixelData ? ds.GetCountImage(pixelData) : 0;
  if (frames == 0)
    return false;
  // Page 1 is frame 0. With 5 frames, page 0 gives 0 and page 9 gives 4.
  frame = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{page} - 1, 0, frames - 1));
  return true;
}

} // namespace vtdic::imaging
