/*
 * Turns typed records or strings into the backslash-separated text of one value. EncodeText clears
 * the output and then takes one of two paths: strings are joined directly, while records go one by
 * one to AppendOne, which picks a writer from the VR's parsed form. Ranges pass through
 * AppendRange, which calls the same date and time writers for the bounds it needs. The writers
 * append to one shared string, so calls must follow the order of the output.
 */
#include "dataset/values/value_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vtdic/element.h>

#include "dataset/tree/codes.h"
#include "dataset/values/number_text.h"
#include "dataset/values/value_forms.h"

namespace vtdic {
namespace {

// The largest UTC offset that a range value writes; others are written as 0.
constexpr int32_t kMaxRangeOffset = 9999;

// Fixed widths with nothing between the fields: ParseDate reads them back by position.
void AppendDate(std::string &text, const _VALUEDATE &date) {
  AppendInteger(text, date.year, 4);
  AppendInteger(text, date.month, 2);
  AppendInteger(text, date.day, 2);
}

void AppendTime(std::string &text, const _VALUETIME &time) {
  AppendInteger(text, time.hours, 2);
  AppendInteger(text, time.minutes, 2);
  AppendInteger(text, time.seconds, 2);
  text += '.';
  // The width of 6 keeps the unit at microseconds: ParseMicroseconds would take a bare 5000 as
  // 500000.
  AppendInteger(text, time.fraction, 6);
}

void AppendDateTime(std::string &text, const _VALUEDATETIME &value, bool range) {
  AppendInteger(text, value.year, 4);
  AppendInteger(text, value.month, 2);
  AppendInteger(text, value.day, 2);
  AppendInteger(text, value.hours, 2);
  AppendInteger(text, value.minutes, 2);
  AppendInteger(text, value.seconds, 2);
  text += '.';
  AppendInteger(text, value.fraction, 6);
  // With range set, an offset of 10000 or the 65535 of kEmptyDateTime becomes 0, while 9999 stays.
  // Without it the offset is passed on unchanged.
  const bool outside = value.offset > kMaxRangeOffset || value.offset < -kMaxRangeOffset;
  AppendInteger(text, range && outside ? 0 : value.offset, 5, true);
}

void AppendOne(std::string &text, uint16_t vr, const void *values, uint32_t index, bool range) {
  switch (FormOf(vr)) {
  case ParsedForm::kAges: {
    const _VALUEAGE &age = static_cast<const _VALUEAGE *>(values)[index];
    AppendInteger(text, age.number, 3);
    // A zero unit means the age had none; appending it would put a NUL inside the text.
    if (age.unit)
      text += age.unit;
    break;
  }
  case ParsedForm::kDates:
    if (range)
      AppendRange(text, static_cast<const _VALUEDATERANGE *>(values)[index], AppendDate);
    else
      AppendDate(text, static_cast<const _VALUEDATE *>(values)[index]);
    break;
  case ParsedForm::kTimes:
    if (range)
      AppendRange(text, static_cast<const _VALUETIMERANGE *>(values)[index], AppendTime);
    else
      AppendTime(text, static_cast<const _VALUETIME *>(values)[index]);
    break;
  case ParsedForm::kDateTimes:
    // The array must hold range records when range is set, since the index steps by the record's
    // size. The lambda fixes the third argument because AppendRange passes just two.
    if (range)
      AppendRange(
          text, static_cast<const _VALUEDATETIMERANGE *>(values)[index],
          [](std::string &to, const _VALUEDATETIME &value) { AppendDateTime(to, value, true); });
    else
      AppendDateTime(text, static_cast<const _VALUEDATETIME *>(values)[index], false);
    break;
  case ParsedForm::kDoubles:
    text += FormatDecimalString(static_cast<const double *>(values)[index], false);
    break;
  case ParsedForm::kIntegers:
    AppendInteger(text, static_cast<const int32_t *>(values)[index]);
    break;
  default:
    break;
  }
}

} // namespace

bool EncodeText(uint16_t vr, const void *values, uint32_t count, bool range, std::string *text) {
  try {
    // Cleared first: the trimming below takes an empty text to mean that nothing has been written
    // yet.
    text->clear();
    const ParsedForm form = FormOf(vr);
    if (form == ParsedForm::kStrings || form == ParsedForm::kText) {
      // Lists of VRs marked 0x0200 lose the spaces at both ends of what is built so far after
      // every string. Only the first string can bring spaces to the front (a separator
      // precedes every later one), and spaces at the end go as they come: each character is
      // removed at most once.
      const bool trim = (VDicomVR::GetKind(vr) & 0x0200) != 0;
      const char *walk = static_cast<const char *>(values);
      for (uint32_t i = 0; i < count; ++i) {
        std::string_view string(walk, std::strlen(walk));
        walk += string.size() + 1;
        if (i)
          *text += '\\';
        text->append(trim && text->empty() ? TrimSpaces(string) : string);
        while (trim && !text->empty() && text->back() == ' ')
          text->pop_back();
      }
      return true;
    }
    if (form == ParsedForm::kDoubles) {
      const auto *numbers = static_cast<const double *>(values);
      // Checked before the first append, so a refused list leaves the text empty.
      if (!std::all_of(numbers, numbers + count, [](double x) { return std::isfinite(x); }))
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (i)
        *text += '\\';
      AppendOne(*text, vr, values, i, range);
    }
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace vtdic
