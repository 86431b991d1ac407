// VDicomDS: the VR an element takes when none is given or encoded (implicit VR), from its tag
// and, for a few tags, from other elements around its place.
#include <vtdic/dataset.h>

#include "dataset/tree/element_link.h"
#include "dataset/io/stream_codes.h"

using namespace vtdic;

namespace {

constexpr uint16_t kAudioBitsElement = 0x2002;    // (50xx,2002) Audio Sample Format
constexpr uint16_t kAudioDataElement = 0x200C;    // (50xx,200C) Audio Sample Data
constexpr uint16_t kCurveFormatElement = 0x0103;  // (50xx,0103) Data Value Representation
constexpr uint16_t kCurveDataElement = 0x3000;    // (50xx,3000) Curve Data
constexpr uint16_t kWaveformBitsElement = 0x1004; // (54xx,1004) Waveform Bits Allocated

constexpr uint16_t kCurveDataVrs[] = {kVrUS, kVrSS, kVrFL, kVrFD, kVrSL};
constexpr uint32_t kPixelRepresentation = VTDIC_TAG(0x0028, 0x0103);

bool IsWaveformData(uint16_t element) {
  return element == 0x0110 || element == 0x0112 || element == 0x100A || element == 0x1010;
}

} // namespace

uint16_t VDicomDS::GetDefaultVR(_DICOMELEMENT *element, uint32_t tag,
                                unsigned int elementIsParent) {
  _DICOMELEMENT *context = elementIsParent ? element
                           : element       ? AsElement(element->link.parent)
                                           : nullptr;
  const uint16_t group = TagGroup(tag);
  const uint16_t number = TagElement(tag);
  if (number == 0)
    return kVrUL;
  if (tag == kTagItem) // fragments take the VR of their pixel data
    return context && context->vr != kVrSQ ? context->vr : kVrOB;
  if (tag == kTagPixelData) {
    int32_t compression = 0;
    GetTS(nullptr, &compression, nullptr);
    return compression ? kVrOB : kVrOW;
  }
  // The element that decides is looked for in the list the tag's element belongs to, then in
  // the lists above it.
  _DICOMELEMENT *list = elementIsParent && element && element->link.firstChild
                            ? AsElement(element->link.firstChild)
                            : element;
  auto number16 = [&](uint16_t decisive, uint16_t *value) {
    return FindGetValue(list, VTDIC_TAG(group, decisive), value, 0, 1, VTDIC_VALUE_SHORT) == 1;
  };
  uint16_t value = 0;
  if ((group & 0xFF00) == 0x5000 && number == kAudioDataElement)
    return number16(kAudioBitsElement, &value) && value <= 8 ? kVrOB : kVrOW;
  if ((group & 0xFF00) == 0x5000 && number == kCurveDataElement)
    return number16(kCurveFormatElement, &value) && value <= 4 ? kCurveDataVrs[value] : kVrUS;
  if ((group & 0xFF00) == 0x5400 && IsWaveformData(number)) {
    if (!number16(kWaveformBitsElement, &value) || value > 8)
      return kVrOW;
    uint16_t encoding = 0;
    GetTS(&encoding, nullptr, nullptr);
    return (encoding & VTDIC_DS_EXPLICIT_VR) ? kVrOB : kVrOW;
  }
  // Private creator elements (gggg,0010) to (gggg,00FF) of odd groups are LO by the standard,
  // whatever an old private entry of the same number says.
  if ((group & 1) && number >= 0x0010 && number <= 0x00FF)
    return kVrLO;
  if (SignFollowsPixels(tag)) {
    // Looked up without the handle check: the reader asks for every such element it reads.
    _DICOMELEMENT *representation = FindUpward(list, kPixelRepresentation);
    uint16_t value = 0;
    const bool isSigned = representation && representation->length == sizeof value &&
                          GetFileBinaryValue(representation, &value, 0, sizeof value) &&
                          value == 1;
    return isSigned ? kVrSS : kVrUS;
  }
  if (const _DICOMTAG *entry = VDicomTag::Find(tag))
    return entry->vr;
  return kVrUN;
}
