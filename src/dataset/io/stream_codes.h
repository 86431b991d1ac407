// Tags and VR codes the reader and the writer refer to by meaning.
#ifndef VTDIC_DATASET_IO_STREAM_CODES_H
#define VTDIC_DATASET_IO_STREAM_CODES_H

#include <cstdint>

#include "dataset/tree/codes.h"
#include "dataset/iod/directory_codes.h"

namespace vtdic {

constexpr uint32_t kTagMetaGroupLength = VTDIC_TAG(0x0002, 0x0000);
constexpr uint32_t kTagTransferSyntax = VTDIC_TAG(0x0002, 0x0010);
constexpr uint32_t kTagSourceApplicationEntity = VTDIC_TAG(0x0002, 0x0016);
constexpr uint32_t kTagModality = VTDIC_TAG(0x0008, 0x0060);

constexpr uint16_t kVrOD = VTDIC_VR_CODE('O', 'D');
constexpr uint16_t kVrOL = VTDIC_VR_CODE('O', 'L');
constexpr uint16_t kVrOV = VTDIC_VR_CODE('O', 'V');

// The directory link elements: their values are record offsets, which the reader keeps in the
// element's record offset and the writer replaces by the output offset of the target record.
constexpr bool IsDirectoryLink(uint32_t tag) {
  return tag == kTagFirstRootRecord || tag == kTagLastRootRecord || tag == kTagNextRecord ||
         tag == kTagLowerLevelRecord || tag == kTagMrdrOffset;
}

// An element of undefined length whose items are fragments of bytes (encapsulated pixel data
// and the like), not data sets. A VR of SQ always makes a sequence.
constexpr bool HoldsFragments(uint32_t tag, uint16_t vr) {
  return tag != kTagItem && vr != kVrSQ && (tag == kTagPixelData || vr == kVrOB || vr == kVrOW);
}

constexpr bool IsDelimitation(uint32_t tag) {
  return tag == kTagItemDelimitation || tag == kTagSequenceDelimitation;
}

} // namespace vtdic

#endif
