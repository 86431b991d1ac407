// VDicomDS: the VR an element takes when none is given or encoded, from its tag and its place.
#include <vtdic/dataset.h>

#include "dataset/codes.h"
#include "dataset/element_link.h"

using namespace vtdic;

namespace {

constexpr uint16_t kAudioBitsElement = 0x2002;    // (50xx,2002) Audio Sample Format
constexpr uint16_t kAudioDataElement = 0x200C;    // (50xx,200C) Audio Sample Data
constexpr uint16_t kCurveFormatElement = 0x0103;  // (50xx,0103) Data Value Representation
constexpr uint16_t kCurveDataElement = 0x3000;    // (50xx,3000) Curve Data
constexpr uint16_t kWaveformBitsElement = 0x1004; // (54xx,1004) Waveform Bits Allocated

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
  if ((group & 0xFF00) == 0x5000 && number == kAudioDataElement) {
    uint16_t bits = 0;
    const bool found =
        FindGetValue(element, VTDIC_TAG(group, kAudioBitsElement), &bits, 0, 1, 1) == 1;
    return found && bits <= 8 ? kVrOB : kVrOW;
  }
  if ((group & 0xFF00) == 0x5000 && number == kCurveDataElement) {
    uint16_t format = 0;
    if (FindGetValue(element, VTDIC_TAG(group, kCurveFormatElement), &format, 0, 1, 1) != 1)
      return kVrUS;
    switch (format) {
    case 1:
      return kVrSS;
    case 2:
      return kVrFL;
    case 3:
      return kVrFD;
    case 4:
      return kVrSL;
    default:
      return kVrUS;
    }
  }
  if ((group & 0xFF00) == 0x5400 && IsWaveformData(number)) {
    uint16_t bits = 0;
    if (FindGetValue(element, VTDIC_TAG(group, kWaveformBitsElement), &bits, 0, 1, 1) != 1 ||
        bits > 8)
      return kVrOW;
    uint16_t encoding = 0;
    GetTS(&encoding, nullptr, nullptr);
    return (encoding & VTDIC_DS_EXPLICIT_VR) ? kVrOB : kVrOW;
  }
  const _DICOMTAG *entry = VDicomTag::Find(tag);
  return entry ? entry->vr : kVrUN;
}
