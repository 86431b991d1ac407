/*
 * Keeps each thread's I/O callbacks, settings and temporary folder in a thread_local record, built
 * from the kernel defaults on first use. Callers read it through CurrentThreadIo, swap its
 * callbacks with ExchangeThreadIo, or copy another thread's with AdoptThreadIo.
 */
#include "core/thread_io.h"

#include <utility>

#include "platform/temp_file.h"

namespace vtdic {
namespace {

// Saves the old callback first, because slot may be overwritten before value receives it. A null
// value leaves the slot alone but still comes back holding the current callback, so passing null
// works as a query.
template <class T> void Install(T &slot, T &value) {
  T previous = slot;
  if (value)
    slot = value;
  value = previous;
}

} // namespace

ThreadIo DefaultThreadIo() {
  IoCallbacks callbacks{VtrFileOpen, VtrFileRead, VtrFileWrite, VtrFileSeek, VtrFileClose,
                        nullptr,     nullptr,     nullptr,      nullptr,     nullptr};
  return ThreadIo{callbacks, VtrGetThreadSettings(), platform::SystemTempFolder()};
}

ThreadIo &CurrentThreadIo() {
  // Held by value: making it cannot fail, and the thread's exit frees it.
  thread_local ThreadIo record = DefaultThreadIo();
  return record;
}

void ExchangeThreadIo(VtrFileOpenFn &open, VtrFileReadFn &read, VtrFileWriteFn &write,
                      VtrFileSeekFn &seek, VtrFileCloseFn &close, void *&openUser,
                      void *&readUser, void *&writeUser, void *&seekUser, void *&closeUser) {
  IoCallbacks &record = CurrentThreadIo().callbacks;
  Install(record.open, open);
  Install(record.read, read);
  Install(record.write, write);
  Install(record.seek, seek);
  Install(record.close, close);
  std::swap(record.openUser, openUser);
  std::swap(record.readUser, readUser);
  std::swap(record.writeUser, writeUser);
  std::swap(record.seekUser, seekUser);
  std::swap(record.closeUser, closeUser);
}

void AdoptThreadIo(const ThreadIo &record) {
  ThreadIo &own = CurrentThreadIo();
  if (&record == &own)
    return;
  own.callbacks = record.callbacks;
  own.kernelSettings = record.kernelSettings;
  // Copying into the record does not reach the kernel, so the settings are also handed over here.
  VtrSetThreadSettings(own.kernelSettings);
}

} // namespace vtdic
