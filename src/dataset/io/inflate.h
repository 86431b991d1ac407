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

// Inflates the raw deflate stream between begin and end of file. 0, or 2 no memory, 4 a read
// failed, 5 scratch storage could not be written, 8 the bytes are no deflate stream.
uint16_t InflateToScratch(VDicomFile *file, uint64_t begin, uint64_t end, ScratchStorage &scratch,
                          InflatedRange *range);

} // namespace vtdic

#endif
