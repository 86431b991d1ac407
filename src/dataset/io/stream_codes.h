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

// The "US or SS" elements whose values have the sign of the pixel data: SS when the Pixel
// Representation in force is 1. The lookup table descriptors are not among them: their first
// and third values count entries and bits, unsigned whatever the pixels.
constexpr bool SignFollowsPixels(uint32_t tag) {
  switch (tag) {
  case VTDIC_TAG(0x0018, 0x9810): // Zero Velocity Pixel Value
  case VTDIC_TAG(0x0022, 0x1452): // Mapped Pixel Value
  case VTDIC_TAG(0x0028, 0x0071): // Perimeter Value
  case VTDIC_TAG(0x0028, 0x0104): // Smallest Valid Pixel Value
  case VTDIC_TAG(0x0028, 0x0105): // Largest Valid Pixel Value
  case VTDIC_TAG(0x0028, 0x0106): // Smallest Image Pixel Value
  case VTDIC_TAG(0x0028, 0x0107): // Largest Image Pixel Value
  case VTDIC_TAG(0x0028, 0x0108): // Smallest Pixel Value in Series
  case VTDIC_TAG(0x0028, 0x0109): // Largest Pixel Value in Series
  case VTDIC_TAG(0x0028, 0x0110): // Smallest Image Pixel Value in Plane
  case VTDIC_TAG(0x0028, 0x0111): // Largest Image Pixel Value in Plane
  case VTDIC_TAG(0x0028, 0x0120): // Pixel Padding Value
  case VTDIC_TAG(0x0028, 0x0121): // Pixel Padding Range Limit
  case VTDIC_TAG(0x0040, 0x9211): // Real World Value Last Value Mapped
  case VTDIC_TAG(0x0040, 0x9216): // Real World Value First Value Mapped
  case VTDIC_TAG(0x0060, 0x3004): // Histogram First Bin Value
  case VTDIC_TAG(0x0060, 0x3006): // Histogram Last Bin Value
    return true;
  default:
    return false;
  }
}

constexpr bool IsDelimitation(uint32_t tag) {
  return tag == kTagItemDelimitation || tag == kTagSequenceDelimitation;
}

} // namespace vtdic

#endif
