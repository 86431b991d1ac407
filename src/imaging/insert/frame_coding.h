// Coding the stored samples of one inserted frame for the element's compression.
#ifndef VTDIC_IMAGING_INSERT_FRAME_CODING_H
#define VTDIC_IMAGING_INSERT_FRAME_CODING_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"

namespace vtdic::imaging {

// What the coding says of the frame beyond its bytes.
struct CodedFrame {
  std::vector<uint8_t> bytes;
  std::string photometric; // the interpretation the coded samples have; empty: as described
  bool lossy = false;
  const char *method = nullptr; // Lossy Image Compression Method of lossy coding
  std::string transferSyntax;   // the UID the stream needs; empty: the compression's own
};

// `native` is the frame as FrameSizeOf(info) bytes; info.compression says the coding. 0; 11 a
// compression the insertion cannot code; the coder's own result codes.
uint16_t CodeInsertedFrame(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                           int32_t quality, bool optimize, CodedFrame &coded);

} // namespace vtdic::imaging

#endif
