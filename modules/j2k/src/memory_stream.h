// OpenJPEG streams whose bytes come from, or go to, an open memory file.
#pragma once

#include "memory_file.h"
#include "opj_handles.h"

namespace vtj2k {

// Reads the whole file (stream offsets are file offsets). Null when OpenJPEG cannot allocate.
StreamHandle makeInputStream(MemoryFile &file);
// Writes at the file's position; a write the file refuses fails the encoder.
StreamHandle makeOutputStream(MemoryFile &file);

} // namespace vtj2k
