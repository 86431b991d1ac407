// The calling thread's file access: five I/O callbacks with one user data value each, the
// kernel's per-thread settings, and the folder for temporary files. Files opened with
// kFileCallbacks go through these; hosts and codecs replace them per thread.
#ifndef VTDIC_CORE_THREAD_IO_H
#define VTDIC_CORE_THREAD_IO_H

#include <string>

#include <vtr/files.h>

namespace vtdic {

struct IoCallbacks {
  VtrFileOpenFn open;
  VtrFileReadFn read;
  VtrFileWriteFn write;
  VtrFileSeekFn seek;
  VtrFileCloseFn close;
  void *openUser;
  void *readUser;
  void *writeUser;
  void *seekUser;
  void *closeUser;
};

struct ThreadIo {
  IoCallbacks callbacks;
  VtrThreadSettings kernelSettings; // carried along, never interpreted here
  std::string tempFolder;           // the system's, when the record was made
};

// A record with the kernel's file functions, no user data, the calling thread's kernel settings
// and the system's temporary folder.
ThreadIo DefaultThreadIo();

// The calling thread's record, made with the defaults on first use and freed when the thread
// ends.
ThreadIo &CurrentThreadIo();

// Installs callbacks on the calling thread: each non-null callback replaces the record's, and
// every callback argument receives the record's previous one. The user data values are always
// swapped. Calling it again with what came back restores the previous state.
void ExchangeThreadIo(VtrFileOpenFn &open, VtrFileReadFn &read, VtrFileWriteFn &write,
                      VtrFileSeekFn &seek, VtrFileCloseFn &close, void *&openUser,
                      void *&readUser, void *&writeUser, void *&seekUser, void *&closeUser);

// The calling thread takes the callbacks, user data and kernel settings of another record (a
// host handing its file access to this thread). The temporary folder stays the thread's own.
void AdoptThreadIo(const ThreadIo &record);

} // namespace vtdic

#endif
