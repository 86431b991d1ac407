// The transfer syntaxes a data set can be changed to, with the encoding of its elements and the
// coding of its frames.
#ifndef VTDIC_IMAGING_TRANSCODE_TARGET_SYNTAXES_H
#define VTDIC_IMAGING_TRANSCODE_TARGET_SYNTAXES_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "imaging/encode/frame_encoder.h"

namespace vtdic::imaging {

enum tagDICOM_TRANSFER_SYNTAXES : int32_t {
  kTsImplicitLittle = 0,
  kTsExplicitLittle = 1,
  kTsExplicitBig = 2,
  kTsRle = 3,
  kTsJpegBaseline = 4,
  kTsJpegExtended = 5,
  kTsJpegLossless = 6,      // process 14, any prediction
  kTsJpegLosslessFirst = 7, // process 14, first-order prediction
  kTsJ2kLossless = 8,
  kTsJ2k = 9,
};

struct TargetSyntax {
  tagDICOM_TRANSFER_SYNTAXES value;
  std::string_view uid;
  uint16_t encoding;                 // data set flag bits of byte order and VR
  int32_t compression;               // compression code
  std::optional<FrameCoding> coding; // none for native pixel data
};

// The entry of a UID (compared after surrounding spaces and NULs are removed), or null.
const TargetSyntax *FindTargetSyntax(std::string_view uid);

} // namespace vtdic::imaging

#endif
