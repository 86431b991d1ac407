// VDicomDS: the VR a tag takes where its encoding does not give one (implicit VR), from the
// tag dictionary and, for a few tags, from other elements around it.
#include <vtdic/dataset.h>

#include <charconv>
#include <cstring>

#include "dataset/element_link.h"
#include "dataset/stream_codes.h"
#include "dataset/transfer_syntax.h"

using namespace vtdic;

namespace {

// Where a tag from groups 50xx or 54xx stands within its repeating group.
bool IsInRepeatingGroup(uint32_t tag, uint16_t groupBase, uint16_t element) {
  return (TagGroup(tag) & 0xFF00) == groupBase && TagElement(tag) == element;
}

bool IsWaveformData(uint32_t tag) {
  if ((TagGroup(tag) & 0xFF00) != 0x5400)
    return false;
  const uint16_t element = TagElement(tag);
  return element == 0x0110 || element == 0x0112 || element == 0x100A || element == 0x1010;
}

constexpr uint16_t kCurveDataVrs[] = {kVrUS, kVrSS, kVrFL, kVrFD, kVrSL};

} // namespace

uint16_t VDicomDS::GetDefaultVR(_DICOMELEMENT *element, uint32_t tag, unsigned int elementIsParent) {
  _DICOMELEMENT *context = element && !elementIsParent ? AsElement(element->link.parent) : element;
  if (TagElement(tag) == 0x0000)
    return kVrUL;
  if (tag == kTagItem)
    return context && context->vr != kVrSQ ? context->vr : kVrOB;
  if (tag == kTagPixelData) {
    uint16_t encoding;
    int32_t compression;
    GetTS(&encoding, &compression, nullptr);
    return compression != 0 ? kVrOB : kVrOW;
  }
  // The number that decides the VR is searched in the list the element belongs to, then in
  // the lists above it.
  auto number = [&](uint32_t decisive, int64_t *value) {
    for (_DICOMELEMENT *level = context;; level = AsElement(level->link.parent)) {
      _DICOMLINK *walk = level ? level->link.firstChild : m_tree.GetFirst(nullptr, 1);
      for (; walk; walk = walk->next) {
        _DICOMELEMENT *candidate = AsElement(walk);
        if (candidate->tag != decisive)
          continue;
        uint8_t bytes[16] = {};
        const uint32_t length = candidate->length;
        if (length == 0 || length == VTDIC_UNDEFINED_LENGTH || length > sizeof bytes ||
            !GetFileBinaryValue(candidate, bytes, 0, length))
          return false;
        // Binary values come in native byte order.
        switch (candidate->vr) {
        case kVrUS: {
          uint16_t bits;
          std::memcpy(&bits, bytes, sizeof bits);
          *value = bits;
          return length >= sizeof bits;
        }
        case kVrSS: {
          int16_t bits;
          std::memcpy(&bits, bytes, sizeof bits);
          *value = bits;
          return length >= sizeof bits;
        }
        case kVrUL: {
          uint32_t bits;
          std::memcpy(&bits, bytes, sizeof bits);
          *value = bits;
          return length >= sizeof bits;
        }
        case kVrSL: {
          int32_t bits;
          std::memcpy(&bits, bytes, sizeof bits);
          *value = bits;
          return length >= sizeof bits;
        }
        case kVrIS: {
          const char *text = reinterpret_cast<const char *>(bytes);
          const char *end = text + length;
          while (text < end && *text == ' ')
            ++text;
          return std::from_chars(text, end, *value).ec == std::errc();
        }
        default:
          return false;
        }
      }
      if (!level)
        return false;
    }
  };
  int64_t value;
  if (IsInRepeatingGroup(tag, 0x5000, 0x200C)) // audio sample data
    return number(VTDIC_TAG(TagGroup(tag), 0x2002), &value) && value <= 8 ? kVrOB : kVrOW;
  if (IsInRepeatingGroup(tag, 0x5000, 0x3000)) { // curve data
    if (number(VTDIC_TAG(TagGroup(tag), 0x0103), &value) && value >= 0 && value <= 4)
      return kCurveDataVrs[value];
    return kVrUS;
  }
  if (IsWaveformData(tag)) {
    if (!number(VTDIC_TAG(0x5400, 0x1004), &value) || value > 8)
      return kVrOW;
    uint16_t encoding;
    GetTS(&encoding, nullptr, nullptr);
    return (encoding & VTDIC_DS_EXPLICIT_VR) ? kVrOB : kVrOW;
  }
  if (const _DICOMTAG *entry = VDicomTag::Find(tag))
    return entry->vr;
  // Private creator elements (gggg,0010) to (gggg,00FF) of odd groups are LO by the standard.
  if ((TagGroup(tag) & 1) && TagElement(tag) >= 0x0010 && TagElement(tag) <= 0x00FF)
    return kVrLO;
  return kVrUN;
}
