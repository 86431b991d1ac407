// Inflating the deflated remainder of an input into a data set's scratch storage, where its
// values then stay: memory while small, a temporary file once large.
#ifndef VTDIC_DATASET_IO_INFLATE_H
#define VTDIC_DATASET_IO_INFLATE_H

#include <cstdint>

#include <vtdic/file.h>

#include "dataset/storage/scratch_storage.h"

namespace vtdic {

struct InflatedRange {
  uint64_t start = 0;  // where the inflated bytes begin in scratch storage
  uint64_t length = 0; // how many there are
  bool truncated = false; // the stream ended early or was damaged after some output
};

// A few hundred kilobytes of deflated zeros inflate to gigabytes: what one load may inflate is
// bounded, by default generously for real data sets.
constexpr uint32_t kDefaultInflateLimit = 1024u * 1024u * 1024u;
uint32_t InflateLimit();
void SetInflateLimit(uint32_t bytes);

// Inflates the raw deflate stream between begin and end of file, at most limit bytes. 0, or 2
// no memory, 4 a read failed, 5 scratch storage could not be written, 8 the bytes are no
// deflate stream, 16 the stream inflates to more than limit bytes.
uint16_t InflateToScratch(VDicomFile *file, uint64_t begin, uint64_t end, uint32_t limit,
                          ScratchStorage &scratch, InflatedRange *range);

} // namespace vtdic

#endif
