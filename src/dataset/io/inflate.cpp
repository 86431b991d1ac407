#include "dataset/io/inflate.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include <zlib.h>

#include <vtdic/results.h>

namespace vtdic {
namespace {

constexpr uint32_t kPiece = 64 * 1024;

// One setting for the process: loads happen on any thread, and inside the library too.
std::atomic<uint32_t> g_inflateLimit{kDefaultInflateLimit};

struct InflateStream {
  z_stream stream{};
  bool open = false;
  ~InflateStream() {
    if (open)
      inflateEnd(&stream);
  }
};

} // namespace

uint32_t InflateLimit() { return g_inflateLimit.load(std::memory_order_relaxed); }

void SetInflateLimit(uint32_t bytes) { g_inflateLimit.store(bytes, std::memory_order_relaxed); }

uint16_t InflateToScratch(VDicomFile *file, uint64_t begin, uint64_t end, uint32_t limit,
                          ScratchStorage &scratch, InflatedRange *range) {
  *range = InflatedRange{};
  range->start = scratch.File()->GetSize();
  std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[kPiece]);
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[kPiece]);
  InflateStream zs;
  // The standard's deflated syntax is a raw deflate stream, without zlib header.
  if (!in || !out || inflateInit2(&zs.stream, -MAX_WBITS) != Z_OK)
    return VTDIC_ERR_MEMORY;
  zs.open = true;
  uint64_t position = begin;
  for (;;) {
    if (zs.stream.avail_in == 0 && position < end) {
      const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kPiece, end - position));
      if (!file->Seek(static_cast<int64_t>(position), kSeekStart) || !file->Read(in.get(), count))
        return VTDIC_ERR_READ;
      zs.stream.next_in = in.get();
      zs.stream.avail_in = count;
      position += count;
    }
    zs.stream.next_out = out.get();
    zs.stream.avail_out = kPiece;
    const int status = inflate(&zs.stream, Z_NO_FLUSH);
    const uint32_t produced = kPiece - zs.stream.avail_out;
    if (produced) {
      if (range->length + produced > limit)
        return VTDIC_ERR_LIMIT;
      uint32_t at;
      // Scratch storage refuses to pass the largest size a DICOM offset reaches.
      if (!scratch.Append(out.get(), produced, &at) || at != range->start + range->length)
        return VTDIC_ERR_WRITE;
      range->length += produced;
    }
    if (status == Z_STREAM_END)
      return VTDIC_OK;
    if (status == Z_MEM_ERROR)
      return VTDIC_ERR_MEMORY;
    const bool exhausted = zs.stream.avail_in == 0 && position >= end;
    // A full output piece may leave more output pending even when all input is in.
    if (status == Z_OK && (!exhausted || zs.stream.avail_out == 0))
      continue;
    // Z_OK or Z_BUF_ERROR here: the input ended inside the stream. Anything else: the stream
    // is damaged; what was inflated before the damage is kept.
    const bool inputEnded = status == Z_OK || status == Z_BUF_ERROR;
    if (!inputEnded && range->length == 0)
      return VTDIC_ERR_NOT_DICOM;
    range->truncated = true;
    return VTDIC_OK;
  }
}

} // namespace vtdic
