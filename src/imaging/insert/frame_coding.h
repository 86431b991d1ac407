// The coding of one inserted frame: the element's compression code mapped onto the frame
// encoder, and what the coded frame needs beside its bytes.
#ifndef VTDIC_IMAGING_INSERT_FRAME_CODING_H
#define VTDIC_IMAGING_INSERT_FRAME_CODING_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/encode/frame_encoder.h"
#include "imaging/image_info.h"

namespace vtdic::imaging {

struct CodedFrame {
  std::vector<uint8_t> bytes;
  CodedFrameAttributes attributes; // photometric code as described unless the coding changes it
  std::string transferSyntax;      // the UID a first frame sets; empty: the compression's own
};

// `native` is the frame as FrameSizeOf(info) bytes; info.compression says the coding (0 keeps
// the bytes). JPEG lossy codes 8-bit samples as baseline and deeper ones as extended 12-bit
// JPEG, which needs its own transfer syntax. Results: 0; 11 a compression with no coder here
// (JPEG-LS, MPEG-2); those of EncodeFrame.
uint16_t CodeInsertedFrame(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                           int32_t quality, bool optimize, CodedFrame &coded);

} // namespace vtdic::imaging

#endif
