// VDicomDS: typed getters. They hand out pointers into the element's parsed values, which stay
// valid until FreeValue, DeleteElement or a reset.
#include <vtdic/dataset.h>

#include <string>
#include <string_view>

#include "dataset/tree/codes.h"
#include "dataset/values/number_text.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// GetLong64Value: the value could not be read.
constexpr uint16_t kLong64Unreadable = 14;

// The year, or the hours for a time, holding kEmptyField is what marks a parsed entry as a range.
bool IsRange(const _VALUEDATE &date) { return date.year == kEmptyField; }
bool IsRange(const _VALUETIME &time) { return time.hours == kEmptyField; }

// A range has no plain date or time: values that hold one are reported like a foreign handle
// and refused. count is the getter's, kAllValues for all from the index on.
template <typename Value>
Value *RefuseRanges(Value *values, _DICOMELEMENT *element, uint32_t index, uint32_t count,
                    DICOMELEMENTCALLBACK report, void *userData) {
  // The entries start at index, so with 5 values and index 2, kAllValues means 3 entries to look
  // at. The element is read only when values is not null.
  const uint32_t last = values && count == kAllValues ? element->valueCount - index : count;
  // A null from TypedValues skips the loop and is returned as it is, without a report.
  for (uint32_t i = 0; values && i < last; ++i)
    if (IsRange(values[i])) {
      if (report)
        report(element, VTDIC_CHECK_FOREIGN_ELEMENT, userData);
      // One range within the requested entries refuses them all; ranges outside that span don't
      // matter.
      return nullptr;
    }
  return values;
}

} // namespace

// The type code, the entry size and the cast must agree in each of these getters, because
// TypedValues returns an untyped pointer.
char *VDicomDS::GetCharValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<char *>(TypedValues(element, kTypeChar, index, count, 1));
}

int16_t *VDicomDS::GetShortValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<int16_t *>(TypedValues(element, kTypeShort, index, count, sizeof(int16_t)));
}

int32_t *VDicomDS::GetLongValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<int32_t *>(TypedValues(element, kTypeLong, index, count, sizeof(int32_t)));
}

float *VDicomDS::GetFloatValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<float *>(TypedValues(element, kTypeFloat, index, count, sizeof(float)));
}

double *VDicomDS::GetDoubleValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<double *>(TypedValues(element, kTypeDouble, index, count, sizeof(double)));
}

char *VDicomDS::GetStringValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<char *>(TypedValues(element, kTypeString, index, count, 1));
}

_VALUEAGE *VDicomDS::GetAgeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<_VALUEAGE *>(TypedValues(element, kTypeAge, index, count, sizeof(_VALUEAGE)));
}

_VALUEDATE *VDicomDS::GetDateValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  auto *dates =
      static_cast<_VALUEDATE *>(TypedValues(element, kTypeDate, index, count, sizeof(_VALUEDATE)));
  // The same index and count must go to both calls, or the scan would cover other entries than
  // those handed out.
  return RefuseRanges(dates, element, index, count, m_debugCallback, m_debugUserData);
}

_VALUETIME *VDicomDS::GetTimeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  auto *times =
      static_cast<_VALUETIME *>(TypedValues(element, kTypeTime, index, count, sizeof(_VALUETIME)));
  return RefuseRanges(times, element, index, count, m_debugCallback, m_debugUserData);
}

// Unlike dates and times, the result is returned without a pass through RefuseRanges.
_VALUEDATETIME *VDicomDS::GetDateTimeValue(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return static_cast<_VALUEDATETIME *>(
      TypedValues(element, kTypeDateTime, index, count, sizeof(_VALUEDATETIME)));
}

// Parses the element's text afresh into the caller's array, which must have room for count
// numbers, instead of pointing into the parsed values. count is taken literally: kAllValues gets
// no special treatment.
uint16_t VDicomDS::GetLong64Value(_DICOMELEMENT *element, int64_t *values, uint32_t index,
                                  uint32_t count) {
  // Comes before the checks below because they read the element's fields.
  if (element && IsForeign(element))
    return kLong64Unreadable;
  if (!element || !values || element->vr != kVrIS || element->length == 0 ||
      element->length == VTDIC_UNDEFINED_LENGTH)
    return VTDIC_ERR_ARGUMENT;
  // valueCount is consulted only after this call has succeeded.
  if (!GetTypeValue(element))
    return kLong64Unreadable;
  // Subtracting avoids a wrap: index 2 plus count 0xFFFFFFFF would be 1 in 32 bits and pass a
  // check on the sum. The first test keeps the subtraction from going below zero.
  if (index > element->valueCount || count > element->valueCount - index)
    return VTDIC_ERR_ARGUMENT;
  std::string text;
  if (!ReadText(element, &text))
    return kLong64Unreadable;
  Parts parts(text);
  if (!parts.Skip(index))
    return kLong64Unreadable; // the value changed since it was counted
  // A failure midway leaves the earlier entries already written, so the array is complete only
  // when VTDIC_OK is returned.
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view part;
    if (!parts.Next(&part))
      return kLong64Unreadable;
    // The length is ignored: a part without a number stores 0, and one beyond 64 bits stores the
    // nearest limit.
    ParseInteger(TrimSpaces(part), &values[i]);
  }
  return VTDIC_OK;
}

// Fills text with the whole stored value, padding included; callers split and trim it.
bool VDicomDS::ReadText(_DICOMELEMENT *element, std::string *text) {
  // A length too large to allocate becomes a plain false instead of an exception leaving the
  // class.
  try {
    text->assign(element->length, '\0');
  } catch (...) {
    return false;
  }
  // An empty value succeeds without a read.
  return element->length == 0 || GetFileBinaryValue(element, text->data(), 0, element->length);
}
