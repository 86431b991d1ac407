/*
 * Turns the first bytes of an element into tag, VR, length and header size, and back again. Both
 * directions settle byte order and VR form first, because group 0002 departs from the encoding of
 * the stream around it, and then choose between an 8-byte and a 12-byte header. HasLongLength
 * guides that choice in both.
 */
#include "dataset/io/element_header.h"

#include <vtdic/vr.h>

#include "dataset/storage/byte_order.h"
#include "dataset/io/stream_codes.h"

namespace vtdic {
namespace {

bool IsItemOrDelimitation(uint32_t tag) { return tag == kTagItem || IsDelimitation(tag); }

bool IsVrLetters(uint8_t first, uint8_t second) {
  return first >= 'A' && first <= 'Z' && second >= 'A' && second <= 'Z';
}

constexpr uint16_t kMaxShortLength = 0xFFFF;

} // namespace

bool HasLongLength(uint16_t vr) {
  const _DICOMVR *entry = VDicomVR::Find(vr);
  return !entry || (entry->flags & VTDIC_VR_LONG_LENGTH);
}

HeaderStatus DecodeHeader(const uint8_t *bytes, uint32_t available, bool littleEndian,
                          bool explicitVr, ElementHeader *header) {
  // No bytes at all means the input stopped between elements; one to three bytes mean it stopped
  // inside a tag.
  if (available == 0)
    return HeaderStatus::kEnd;
  if (available < 4)
    return HeaderStatus::kTruncated;
  uint16_t group = Get16(bytes, littleEndian);
  bool sniffVr = false;
  if (littleEndian && group == 0x0002) {
    sniffVr = true;
  } else if (!littleEndian && group == 0x0200) {
    // A meta element in a big endian stream: written little endian.
    group = 0x0002;
    // Has to change before the element number is read below, and holds for the length as well.
    littleEndian = true;
    sniffVr = true;
  }
  const uint32_t tag = VTDIC_TAG(group, Get16(bytes + 2, littleEndian));
  header->tag = tag;
  header->littleEndian = littleEndian;
  header->vr = kNoVr;
  if (IsItemOrDelimitation(tag)) {
    if (available < 8)
      return HeaderStatus::kTruncated;
    header->explicitVr = explicitVr;
    header->length = IsDelimitation(tag) ? 0 : Get32(bytes + 4, littleEndian);
    header->size = 8;
    return HeaderStatus::kOk;
  }
  if (sniffVr) {
    // Some writers put the meta group in implicit VR: a known VR says which.
    if (available < 6)
      return HeaderStatus::kTruncated;
    // Overrides the caller's choice. In implicit VR these two bytes are the low half of the
    // length: a length of 4 gives 04 00, which is no VR.
    explicitVr = VDicomVR::Find(static_cast<uint16_t>(bytes[4] << 8 | bytes[5])) != nullptr;
  }
  header->explicitVr = explicitVr;
  if (available < 8)
    return HeaderStatus::kTruncated;
  if (!explicitVr) {
    header->length = Get32(bytes + 4, littleEndian);
    header->size = 8;
    return HeaderStatus::kOk;
  }
  // Only the form is checked: two capital letters missing from the table still pass and take the
  // 4-byte length.
  if (!IsVrLetters(bytes[4], bytes[5]))
    return HeaderStatus::kBad;
  const uint16_t vr = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  header->vr = vr;
  // Some writers give UT a 2-byte length: its reserved bytes are then not zero.
  const bool shortUt = vr == kVrUT && (bytes[6] | bytes[7]) != 0;
  if (!HasLongLength(vr) || shortUt) {
    header->length = Get16(bytes + 6, littleEndian);
    header->size = 8;
    return HeaderStatus::kOk;
  }
  if (available < 12)
    return HeaderStatus::kTruncated;
  header->length = Get32(bytes + 8, littleEndian);
  header->size = 12;
  return HeaderStatus::kOk;
}

uint32_t EncodeHeader(uint8_t *out, uint32_t tag, uint16_t vr, uint32_t length, bool littleEndian,
                      bool explicitVr) {
  if (TagGroup(tag) == 0x0002) {
    littleEndian = true;
    explicitVr = true;
  }
  Put16(out, TagGroup(tag), littleEndian);
  Put16(out + 2, TagElement(tag), littleEndian);
  if (IsItemOrDelimitation(tag) || !explicitVr) {
    Put32(out + 4, length, littleEndian);
    return 8;
  }
  // Must come before the length form is chosen, so that the letters written match the width of the
  // length field.
  if (!VDicomVR::Find(vr))
    vr = kVrUN;
  out[4] = static_cast<uint8_t>(vr >> 8);
  out[5] = static_cast<uint8_t>(vr);
  if (!HasLongLength(vr)) {
    // 65535 still fits, 65536 does not. Tag and VR are already in out by then, so only the return
    // value tells that there is no header.
    if (length > kMaxShortLength)
      return 0;
    Put16(out + 6, static_cast<uint16_t>(length), littleEndian);
    return 8;
  }
  out[6] = 0;
  out[7] = 0;
  Put32(out + 8, length, littleEndian);
  return 12;
}

} // namespace vtdic
