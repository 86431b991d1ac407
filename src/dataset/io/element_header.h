// The encoding of element headers, shared by the reader and the writer: tag, VR in explicit
// VR encodings, and a 2- or 4-byte length; items and delimitation items carry a tag and a
// 4-byte length only. Group 0002 is always little endian; the writer always gives it explicit
// VR, the reader accepts it either way.
#ifndef VTDIC_DATASET_IO_ELEMENT_HEADER_H
#define VTDIC_DATASET_IO_ELEMENT_HEADER_H

#include <cstdint>

namespace vtdic {

// The VR of a header read in implicit VR.
constexpr uint16_t kNoVr = 0xFFFF;
// The longest header.
constexpr uint32_t kMaxHeaderSize = 12;

struct ElementHeader {
  uint32_t tag = 0;
  uint16_t vr = kNoVr;
  uint32_t length = 0;
  uint32_t size = 0; // bytes of the header
  bool littleEndian = true;
  bool explicitVr = false;
};

enum class HeaderStatus : uint8_t {
  kOk,
  kEnd,       // no byte left
  kTruncated, // the input ends inside the header
  kBad        // the bytes are no header of this encoding
};

// Whether explicit VR encodings give the VR two reserved bytes and a 4-byte length: VRs of the
// table with that flag, and every VR the table does not know (the standard's rule for VRs
// added later).
bool HasLongLength(uint16_t vr);

// Decodes the header at bytes (available of them, at most kMaxHeaderSize are looked at) in
// the given encoding. Delimitation items come back with length 0 whatever the input says. In
// a big endian stream a group read as 0x0200 is group 0002, written little endian.
HeaderStatus DecodeHeader(const uint8_t *bytes, uint32_t available, bool littleEndian,
                          bool explicitVr, ElementHeader *header);

// Encodes a header into out (kMaxHeaderSize bytes) and returns its size; 0 when the length
// does not fit the VR's length field. A VR the table does not know is written as UN.
uint32_t EncodeHeader(uint8_t *out, uint32_t tag, uint16_t vr, uint32_t length, bool littleEndian,
                      bool explicitVr);

} // namespace vtdic

#endif
