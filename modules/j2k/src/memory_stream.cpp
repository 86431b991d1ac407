/*
 * Adapts a MemoryFile to the callbacks OpenJPEG reads and writes through. Each factory creates a
 * stream, attaches the file as user data and installs its callbacks, which then move the file's
 * own position. The stream holds only a pointer to the file, so the file must outlive the handle.
 */
#include "memory_stream.h"

#include <algorithm>

namespace vtj2k {

namespace {

constexpr OPJ_SIZE_T kEndOfStream = static_cast<OPJ_SIZE_T>(-1);
constexpr OPJ_OFF_T kSkipFailed = -1;

MemoryFile &fileOf(void *user) { return *static_cast<MemoryFile *>(user); }

OPJ_SIZE_T readBytes(void *buffer, OPJ_SIZE_T count, void *user) {
  const int64_t n = fileOf(user).read(buffer, count);
  // The file reports its end as 0, but OpenJPEG recognises the end only by -1 and could keep
  // asking after a 0.
  return n > 0 ? static_cast<OPJ_SIZE_T>(n) : kEndOfStream;
}

OPJ_SIZE_T writeBytes(void *buffer, OPJ_SIZE_T count, void *user) {
  const int64_t n = fileOf(user).write(buffer, count);
  return n >= 0 ? static_cast<OPJ_SIZE_T>(n) : kEndOfStream;
}

// Input: a skip past the end stops at the end and reports the end of the stream.
OPJ_OFF_T skipInput(OPJ_OFF_T count, void *user) {
  MemoryFile &file = fileOf(user);
  const int64_t start = file.position();
  const int64_t room = int64_t{file.length()} - start;
  // At position 90 of 100 bytes the room is 10, so a skip of 20 moves to 100 and fails.
  if (count > room) {
    file.seek(0, MemoryFile::Origin::End);
    return kSkipFailed;
  }
  return file.seek(count, MemoryFile::Origin::Position) < 0 ? kSkipFailed : count;
}

// Output: a skip forward leaves a gap that the next write fills with zeros.
OPJ_OFF_T skipOutput(OPJ_OFF_T count, void *user) {
  return fileOf(user).seek(count, MemoryFile::Origin::Position) < 0 ? kSkipFailed : count;
}

OPJ_BOOL seekInput(OPJ_OFF_T offset, void *user) {
  MemoryFile &file = fileOf(user);
  // MemoryFile::seek accepts positions past the end, so the limit is kept here. An offset equal to
  // the length is allowed.
  if (offset < 0 || offset > int64_t{file.length()}) {
    return OPJ_FALSE;
  }
  return file.seek(offset, MemoryFile::Origin::Start) >= 0;
}

OPJ_BOOL seekOutput(OPJ_OFF_T offset, void *user) {
  return fileOf(user).seek(offset, MemoryFile::Origin::Start) >= 0;
}

} // namespace

StreamHandle makeInputStream(MemoryFile &file) {
  // Rewinding makes stream offset 0 file offset 0, and the whole length is what remains to be
  // read.
  file.seek(0, MemoryFile::Origin::Start);
  const OPJ_SIZE_T remaining = file.length();
  // OpenJPEG buffers a chunk at a time; small inputs need no full-sized chunk.
  const OPJ_SIZE_T chunk = std::clamp<OPJ_SIZE_T>(remaining, 1, OPJ_J2K_STREAM_CHUNK_SIZE);
  StreamHandle stream(opj_stream_create(chunk, OPJ_TRUE));
  if (stream) {
    // The null free function leaves ownership of the file with the caller.
    opj_stream_set_user_data(stream.get(), &file, nullptr);
    opj_stream_set_user_data_length(stream.get(), remaining);
    opj_stream_set_read_function(stream.get(), readBytes);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
  }
  return stream;
}

StreamHandle makeOutputStream(MemoryFile &file) {
  StreamHandle stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (stream) {
    opj_stream_set_user_data(stream.get(), &file, nullptr);
    opj_stream_set_write_function(stream.get(), writeBytes);
    opj_stream_set_skip_function(stream.get(), skipOutput);
    opj_stream_set_seek_function(stream.get(), seekOutput);
  }
  return stream;
}

} // namespace vtj2k
