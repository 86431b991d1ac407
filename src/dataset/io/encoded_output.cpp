/*
 * Takes encoded bytes and counts them, records them in a piece list, or gathers them in a buffer
 * for the file, with zlib in between once deflation has started. The count rises before the path
 * is chosen, so it measures bytes before deflation. A failure stays in m_failed and stops later
 * output. Finish has to be called at the end, since destruction does not write out what is still
 * buffered.
 */
#include "dataset/io/encoded_output.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

#include "platform/posix_file.h"

namespace vtdic {
namespace {

// What one file write moves: every full buffer goes out in one piece.
constexpr uint32_t kBufferSize = kFilePieceSize;

} // namespace

struct EncodedOutput::DeflateState {
  z_stream stream{};
  uint8_t out[kBufferSize];
  ~DeflateState() { deflateEnd(&stream); }
};

EncodedOutput::EncodedOutput(VDicomFile *file) : m_file(file) {
  if (m_file) {
    m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]);
    // A constructor cannot return the failure, so the first Put of any bytes, or Finish, reports
    // it.
    m_failed = !m_buffer;
  }
}

EncodedOutput::EncodedOutput(PieceList &pieces) : m_pieces(&pieces) {}

EncodedOutput::~EncodedOutput() = default;

bool EncodedOutput::Emit(const uint8_t *bytes, uint32_t count) {
  while (count && !m_failed) {
    // A full buffer is written only when more bytes arrive, so a completely full one may be left
    // for Finish or CopyIn.
    if (m_used == kBufferSize) {
      m_failed = !m_file->Write(m_buffer.get(), m_used);
      m_used = 0;
      continue;
    }
    const uint32_t take = std::min(count, kBufferSize - m_used);
    std::memcpy(m_buffer.get() + m_used, bytes, take);
    m_used += take;
    bytes += take;
    count -= take;
  }
  return !m_failed;
}

bool EncodedOutput::Deflate(const uint8_t *bytes, uint32_t count, bool finish) {
  z_stream &stream = m_deflate->stream;
  stream.next_in = const_cast<uint8_t *>(bytes); // zlib does not write through it
  stream.avail_in = count;
  for (;;) {
    stream.next_out = m_deflate->out;
    stream.avail_out = kBufferSize;
    const int status = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR is let through: after a piece that was filled exactly, the next call may have
    // nothing left to do.
    if (status == Z_STREAM_ERROR || !Emit(m_deflate->out, kBufferSize - stream.avail_out)) {
      m_failed = true;
      return false;
    }
    // Without finish, room left in the piece shows that zlib has taken all input; a full piece may
    // hide more output. With finish, only the end of the stream counts.
    if (finish ? status == Z_STREAM_END : stream.avail_out != 0)
      return true;
  }
}

bool EncodedOutput::Put(const void *bytes, uint32_t count) {
  m_count += count;
  if (Counting() || count == 0)
    return true;
  if (m_pieces) {
    m_failed = m_failed || !m_pieces->AddBytes(bytes, count);
    return !m_failed;
  }
  if (m_deflate)
    return Deflate(static_cast<const uint8_t *>(bytes), count, false);
  return Emit(static_cast<const uint8_t *>(bytes), count);
}

bool EncodedOutput::ReferTo(int fd, uint64_t offset, uint32_t count) {
  m_count += count;
  m_failed = m_failed || !m_pieces || !m_pieces->AddFileRange(fd, offset, count);
  return !m_failed;
}

uint32_t EncodedOutput::CopyIn(int fd, uint64_t offset, uint32_t count) {
  if (!m_file || m_deflate || m_failed || m_file->GetHandle() < 0 ||
      (m_file->GetFlags() & (kFileMemory | kFileCallbacks)))
    return 0;
  // The system copy bypasses the buffer, so bytes put earlier must reach the file first, and only
  // then does Tell give the place where the copy belongs.
  if (m_used) {
    m_failed = !m_file->Write(m_buffer.get(), m_used);
    m_used = 0;
    if (m_failed)
      return 0;
  }
  const uint32_t at = m_file->Tell();
  if (uint64_t{at} + count > kFileMaxSize)
    return 0;
  const uint64_t copied =
      platform::CopyFileRange(fd, offset, static_cast<int>(m_file->GetHandle()), at, count);
  // The copy was given its place explicitly; this moves the file object behind the copied bytes,
  // or the next buffered write would land on them.
  if (copied && !m_file->Seek(at + copied, kSeekStart)) {
    m_failed = true;
    return 0;
  }
  m_count += copied;
  return static_cast<uint32_t>(copied);
}

bool EncodedOutput::StartDeflate() {
  // Counting needs no stream because Count is taken before deflation, and a second call keeps the
  // stream already running.
  if (Counting() || m_deflate)
    return true;
  if (m_pieces)
    return false;
  m_deflate.reset(new (std::nothrow) DeflateState);
  if (!m_deflate)
    return false;
  // Raw deflate (no zlib header), as the deflated transfer syntax defines it.
  if (deflateInit2(&m_deflate->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    // deflateEnd of a stream that failed to initialise is harmless.
    m_deflate.reset();
    return false;
  }
  return true;
}

bool EncodedOutput::Finish() {
  if (Counting() || m_pieces)
    return !m_failed;
  // Goes before the last write, because ending the stream puts its remaining output into the same
  // buffer.
  if (m_deflate && !m_failed)
    Deflate(nullptr, 0, true);
  if (!m_failed && m_used)
    m_failed = !m_file->Write(m_buffer.get(), m_used);
  m_used = 0;
  return !m_failed;
}

} // namespace vtdic
