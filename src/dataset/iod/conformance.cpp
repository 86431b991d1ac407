// VDicomDS: checking every element against the tag and VR dictionaries.
#include <vtdic/dataset.h>

#include "dataset/tree/codes.h"
#include "dataset/tree/element_link.h"
#include "dataset/io/stream_codes.h"

using namespace vtdic;

namespace {

// VRs whose value counts as one value whatever its length: the bulk VRs (the newer OD, OL and
// OV as much as OB, OF and OW) and UT. Their length is all a count needs; nothing is read.
bool IsSingleValueVR(uint16_t vr) {
  return vr == kVrOB || vr == kVrOF || vr == kVrOW || vr == kVrOD || vr == kVrOL ||
         vr == kVrOV || vr == kVrUT || vr == kVrUN;
}

} // namespace

uint16_t VDicomDS::CheckConformance(_DICOMELEMENT *element) {
  uint16_t flags = 0;
  const _DICOMTAG *entry = VDicomTag::Find(element->tag);
  if (!entry)
    flags |= VTDIC_CHECK_UNKNOWN_TAG;
  if (!VDicomVR::Find(element->vr))
    flags |= VTDIC_CHECK_UNKNOWN_VR;
  if (element->vr != GetDefaultVR(element, element->tag, 0))
    flags |= VTDIC_CHECK_VR_MISMATCH;
  if (!entry || element->tag == kTagItem || element->length == VTDIC_UNDEFINED_LENGTH)
    return flags;
  uint32_t count = 1;
  if (!IsSingleValueVR(element->vr)) {
    // A parse the check makes is released again; one the caller made is left alone.
    const bool parsed = element->valueCount != kValueCountUnknown;
    count = GetCountValue(element);
    if (!parsed)
      FreeValue(element);
  }
  if (count < entry->vmMin)
    flags |= VTDIC_CHECK_TOO_FEW_VALUES;
  if (count > entry->vmMax)
    flags |= VTDIC_CHECK_TOO_MANY_VALUES;
  if (count % (entry->vmStep ? entry->vmStep : 1) != 0) // a step of 0 only from a caller's entry
    flags |= VTDIC_CHECK_VALUE_STEP;
  return flags;
}

unsigned int VDicomDS::ConformanceDS(DICOMELEMENTCALLBACK callback, void *userData) {
  // Restored rather than cleared, so a check that a callback starts does not end the outer
  // one's protection.
  struct Busy {
    unsigned int &flag;
    const unsigned int before;
    explicit Busy(unsigned int &busy) : flag(busy), before(busy) { flag = 1; }
    ~Busy() { flag = before; }
  } busy(m_busy);

  unsigned int conforms = 1;
  const bool knownClass = VDicomIOD::FindClass(GetClassCode()) != nullptr;
  _DICOMLINK *first = m_tree.GetFirst(nullptr, 0);
  for (_DICOMLINK *node = first; node; node = m_tree.GetNext(node, 0)) {
    _DICOMELEMENT *element = AsElement(node);
    uint16_t flags = CheckConformance(element);
    if (!knownClass && node == first)
      flags |= VTDIC_CHECK_UNKNOWN_CLASS;
    if (!flags)
      continue;
    conforms = 0;
    if (callback && !callback(element, flags, userData))
      return 0;
  }
  return CheckPixelData(callback, userData, conforms) ? conforms : 0;
}
