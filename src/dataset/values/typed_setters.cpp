// VDicomDS: typed setters. The values are encoded in the element's VR and replace its value.
#include <vtdic/dataset.h>

#include <string>

#include "dataset/tree/codes.h"
#include "dataset/values/value_encoding.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// Relies on the VTDIC_RANGE constants lying in one unbroken run from SINGLE to BETWEEN. An empty
// array is valid.
template <typename Range> bool RangeTypesValid(const Range *ranges, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (ranges[i].rangeType < VTDIC_RANGE_SINGLE || ranges[i].rangeType > VTDIC_RANGE_BETWEEN)
      return false;
  return true;
}

} // namespace

// Picks the encoding by VR: text forms go through EncodeText, tags are split into halves, and
// other binary values are stored as given. values is untyped, so its entries must already match
// the VR, which SetTyped checks through AcceptsVR.
bool VDicomDS::SetTypeValue(_DICOMELEMENT *element, const void *values, uint32_t count,
                            bool range) {
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH || (count && !values))
    return false;
  // Setting no values empties the element, and values may then be null.
  if (count == 0)
    return ReplaceValue(element, nullptr, 0);
  if (FormOf(element->vr) != ParsedForm::kBytes) {
    std::string text;
    // ReplaceValue runs only once the encoding has succeeded, so values that can't be encoded
    // leave the element as it was.
    return EncodeText(element->vr, values, count, range, &text) &&
           ReplaceValue(element, text.data(), static_cast<uint32_t>(text.size()));
  }
  // Multiplied in 64 bits, since 0x80000000 values of 2 bytes would wrap to 0 in 32 and slip past
  // the size check.
  const uint64_t length = uint64_t{count} * VDicomVR::GetUnitSize(element->vr);
  if (length > kFileMaxSize)
    return false;
  if (element->vr != kVrAT)
    return ReplaceValue(element, values, static_cast<uint32_t>(length));
  // A tag is stored as two 16-bit numbers: group, then element.
  std::basic_string<uint16_t> halves;
  // Only the reservation can throw: it makes room for both halves of each tag, so the push_back
  // calls below don't allocate.
  try {
    halves.reserve(uint64_t{count} * 2);
  } catch (...) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t tag = static_cast<const uint32_t *>(values)[i];
    // Tag 0x00100020 becomes 0x0010, then 0x0020. Copying the 32-bit number directly would put the
    // element half first on a little-endian machine.
    halves.push_back(static_cast<uint16_t>(tag >> 16));
    halves.push_back(static_cast<uint16_t>(tag & 0xFFFF));
  }
  // Two bytes per half, so 4 for each tag.
  return ReplaceValue(element, halves.data(), static_cast<uint32_t>(halves.size() * 2));
}

// The common path of the typed setters. It turns the outcome into 1 for stored and 0 for refused,
// without telling which check failed.
unsigned int VDicomDS::SetTyped(_DICOMELEMENT *element, int type, const void *values,
                                uint32_t count, bool range) {
  // The order matters: the VR is read only after the null and foreign checks have passed.
  if (!element || IsForeign(element) || !AcceptsVR(type, element->vr))
    return 0;
  return SetTypeValue(element, values, count, range) ? 1 : 0;
}

// In this and the following setters the type code has to describe the pointer's real type, because
// the pointer loses its type on the way to SetTypeValue.
unsigned int VDicomDS::SetCharValue(_DICOMELEMENT *element, const char *values, uint32_t count) {
  return SetTyped(element, kTypeChar, values, count, false);
}
unsigned int VDicomDS::SetShortValue(_DICOMELEMENT *element, const int16_t *values,
                                     uint32_t count) {
  return SetTyped(element, kTypeShort, values, count, false);
}
unsigned int VDicomDS::SetLongValue(_DICOMELEMENT *element, const int32_t *values, uint32_t count) {
  return SetTyped(element, kTypeLong, values, count, false);
}
unsigned int VDicomDS::SetFloatValue(_DICOMELEMENT *element, const float *values, uint32_t count) {
  return SetTyped(element, kTypeFloat, values, count, false);
}
unsigned int VDicomDS::SetDoubleValue(_DICOMELEMENT *element, const double *values,
                                      uint32_t count) {
  return SetTyped(element, kTypeDouble, values, count, false);
}
unsigned int VDicomDS::SetStringValue(_DICOMELEMENT *element, const char *values, uint32_t count) {
  return SetTyped(element, kTypeString, values, count, false);
}
unsigned int VDicomDS::SetAgeValue(_DICOMELEMENT *element, const _VALUEAGE *values,
                                   uint32_t count) {
  return SetTyped(element, kTypeAge, values, count, false);
}
unsigned int VDicomDS::SetDateValue(_DICOMELEMENT *element, const _VALUEDATE *values,
                                    uint32_t count) {
  return SetTyped(element, kTypeDate, values, count, false);
}
unsigned int VDicomDS::SetTimeValue(_DICOMELEMENT *element, const _VALUETIME *values,
                                    uint32_t count) {
  return SetTyped(element, kTypeTime, values, count, false);
}
unsigned int VDicomDS::SetDateTimeValue(_DICOMELEMENT *element, const _VALUEDATETIME *values,
                                        uint32_t count) {
  return SetTyped(element, kTypeDateTime, values, count, false);
}

// A null array is refused even when count is 0, so unlike SetDateValue this can't empty an element
// with a null pointer.
unsigned int VDicomDS::SetDateRangeValue(_DICOMELEMENT *element, const _VALUEDATERANGE *values,
                                         uint32_t count) {
  // The range types are checked here because this is the last place where the records still have
  // their type.
  if (!values || !RangeTypesValid(values, count))
    return VTDIC_ERR_ARGUMENT;
  // The type code is the same as for plain dates; only the true flag tells the encoder that the
  // entries are range records.
  return SetTyped(element, kTypeDate, values, count, true);
}
unsigned int VDicomDS::SetTimeRangeValue(_DICOMELEMENT *element, const _VALUETIMERANGE *values,
                                         uint32_t count) {
  if (!values || !RangeTypesValid(values, count))
    return VTDIC_ERR_ARGUMENT;
  return SetTyped(element, kTypeTime, values, count, true);
}
unsigned int VDicomDS::SetDateTimeRangeValue(_DICOMELEMENT *element,
                                             const _VALUEDATETIMERANGE *values, uint32_t count) {
  if (!values || !RangeTypesValid(values, count))
    return VTDIC_ERR_ARGUMENT;
  // As with dates, the flag must stay true: the code kTypeDateTime alone would describe plain
  // _VALUEDATETIME entries.
  return SetTyped(element, kTypeDateTime, values, count, true);
}
