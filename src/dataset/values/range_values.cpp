// VDicomDS: date, time and date-time values read as ranges ("A", "A-", "-A", "A-B").
#include <vtdic/dataset.h>

#include <string>
#include <string_view>

#include "dataset/tree/codes.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWhite(char c) { return c == ' ' || c == '\0' || (c >= '\t' && c <= '\r'); }

std::string_view TrimWhite(std::string_view text) {
  while (!text.empty() && IsWhite(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back()))
    text.remove_suffix(1);
  return text;
}

// Positional digits: `width` characters when that many digits are there, else nothing.
bool TakeNumber(std::string_view &text, size_t width, int16_t *field) {
  if (text.size() < width)
    return false;
  int value = 0;
  for (size_t i = 0; i < width; ++i) {
    if (!IsDigit(text[i]))
      return false;
    value = value * 10 + (text[i] - '0');
  }
  *field = static_cast<int16_t>(value);
  text.remove_prefix(width);
  return true;
}

_VALUEDATE RangeDate(std::string_view &text) {
  _VALUEDATE date{};
  if (TakeNumber(text, 4, &date.year) && TakeNumber(text, 2, &date.month))
    TakeNumber(text, 2, &date.day);
  return date;
}

// HH, then MM and SS when two more characters follow, then ".ffffff" scaled to microseconds.
void RangeTime(std::string_view &text, int16_t *hours, int16_t *minutes, int16_t *seconds,
               int32_t *fraction) {
  *hours = *minutes = *seconds = 0;
  *fraction = 0;
  if (!TakeNumber(text, 2, hours) || !TakeNumber(text, 2, minutes) ||
      !TakeNumber(text, 2, seconds) || text.empty() || text.front() != '.')
    return;
  text.remove_prefix(1);
  text.remove_prefix(ParseMicroseconds(text, fraction));
}

_VALUETIME ParseRangeTime(std::string_view text) {
  _VALUETIME time{};
  RangeTime(text, &time.hours, &time.minutes, &time.seconds, &time.fraction);
  return time;
}

_VALUEDATE ParseRangeDate(std::string_view text) { return RangeDate(text); }

_VALUEDATETIME ParseRangeDateTime(std::string_view text) {
  _VALUEDATETIME value{};
  const _VALUEDATE date = RangeDate(text);
  value.year = date.year;
  value.month = date.month;
  value.day = date.day;
  RangeTime(text, &value.hours, &value.minutes, &value.seconds, &value.fraction);
  while (!text.empty() && IsDigit(text.front()))
    text.remove_prefix(1); // digits of the fraction beyond the sixth
  if (text.size() >= 5 && (text[0] == '+' || text[0] == '-')) {
    int16_t magnitude;
    std::string_view digits = text.substr(1, 4);
    if (TakeNumber(digits, 4, &magnitude))
      value.offset = text[0] == '-' ? -magnitude : magnitude;
  }
  return value;
}

// Where the range separator of a date-time part is. A '-' that stands after a full date and
// time (at least 14 characters into its value) and is followed by exactly four digits is the
// sign of a UTC offset.
size_t DateTimeSeparator(std::string_view part) {
  size_t valueStart = 0;
  for (size_t at = 0; at < part.size(); ++at) {
    if (part[at] != '-')
      continue;
    const bool fourDigits = at + 5 <= part.size() && IsDigit(part[at + 1]) &&
                            IsDigit(part[at + 2]) && IsDigit(part[at + 3]) &&
                            IsDigit(part[at + 4]) && (at + 5 == part.size() || part[at + 5] == '-');
    if (at - valueStart >= 14 && fourDigits)
      continue;
    return at;
  }
  return std::string_view::npos;
}

template <typename Range, typename Record, typename Parse>
Range RangeOf(std::string_view part, size_t (*separatorOf)(std::string_view), Record empty,
              Parse parse) {
  part = TrimWhite(part);
  Range range{};
  range.first = range.second = empty;
  const size_t separator = separatorOf(part);
  if (separator == std::string_view::npos) {
    range.rangeType = VTDIC_RANGE_SINGLE;
    range.first = parse(part);
  } else if (separator == 0) {
    range.rangeType = VTDIC_RANGE_UNTIL;
    range.first = parse(part.substr(1));
  } else if (separator + 1 == part.size()) {
    range.rangeType = VTDIC_RANGE_FROM;
    range.first = parse(part.substr(0, separator));
  } else {
    range.rangeType = VTDIC_RANGE_BETWEEN;
    range.first = parse(part.substr(0, separator));
    range.second = parse(part.substr(separator + 1));
  }
  return range;
}

size_t FirstDash(std::string_view part) { return part.find('-'); }

} // namespace

namespace vtdic {

_VALUEDATERANGE DateRangeOf(std::string_view part) {
  return RangeOf<_VALUEDATERANGE>(part, FirstDash, kEmptyDate, ParseRangeDate);
}

_VALUETIMERANGE TimeRangeOf(std::string_view part) {
  return RangeOf<_VALUETIMERANGE>(part, FirstDash, kEmptyTime, ParseRangeTime);
}

_VALUEDATETIMERANGE DateTimeRangeOf(std::string_view part) {
  return RangeOf<_VALUEDATETIMERANGE>(part, DateTimeSeparator, kEmptyDateTime, ParseRangeDateTime);
}

} // namespace vtdic

// The index-th part of the value; false when the element cannot serve the VR or the index,
// with the result code to give.
bool VDicomDS::RangePart(_DICOMELEMENT *element, uint16_t vr, uint32_t index, std::string *text,
                         std::string_view *part, uint16_t *result) {
  *result = VTDIC_ERR_ARGUMENT;
  if (!element || IsForeign(element) || element->vr != vr || !GetTypeValue(element) ||
      index >= element->valueCount)
    return false;
  if (!ReadText(element, text)) {
    *result = VTDIC_ERR_MEMORY;
    return false;
  }
  // A part missing after a successful count (the value changed since): nothing to return.
  *result = VTDIC_OK;
  Parts parts(*text);
  return parts.Skip(index) && parts.Next(part);
}

uint16_t VDicomDS::GetDateRangeValue(_DICOMELEMENT *element, uint32_t index,
                                     _VALUEDATERANGE *range) {
  std::string text;
  std::string_view part;
  uint16_t result;
  if (!range)
    return VTDIC_ERR_ARGUMENT;
  if (!RangePart(element, kVrDA, index, &text, &part, &result))
    return result;
  *range = DateRangeOf(part);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetTimeRangeValue(_DICOMELEMENT *element, uint32_t index,
                                     _VALUETIMERANGE *range) {
  std::string text;
  std::string_view part;
  uint16_t result;
  if (!range)
    return VTDIC_ERR_ARGUMENT;
  if (!RangePart(element, kVrTM, index, &text, &part, &result))
    return result;
  *range = TimeRangeOf(part);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetDateTimeRangeValue(_DICOMELEMENT *element, uint32_t index,
                                         _VALUEDATETIMERANGE *range) {
  std::string text;
  std::string_view part;
  uint16_t result;
  if (!range)
    return VTDIC_ERR_ARGUMENT;
  if (!RangePart(element, kVrDT, index, &text, &part, &result))
    return result;
  *range = DateTimeRangeOf(part);
  return VTDIC_OK;
}
