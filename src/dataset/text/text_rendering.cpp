// VDicomDS: values as display text ("06/24/2008", "12 years", "0010:0010", hexadecimal bytes).
#include <vtdic/dataset.h>

#include <cstring>
#include <limits>
#include <string>

#include "dataset/tree/codes.h"
#include "dataset/values/number_text.h"
#include "dataset/values/value_forms.h"
#include "dataset/values/value_parts.h"

using namespace vtdic;

namespace {

// Month and day get two digits and the year goes last, so year 2008, month 6, day 24 gives
// "06/24/2008". DT values and both ends of a DA range come through here too, which keeps their
// dates alike.
void AppendDate(std::string &text, const _VALUEDATE &date) {
  AppendUnsigned(text, static_cast<uint16_t>(date.month), 2);
  text += '/';
  AppendUnsigned(text, static_cast<uint16_t>(date.day), 2);
  text += '/';
  AppendUnsigned(text, static_cast<uint16_t>(date.year));
}

// Shared by TM and DT values: 9, 5, 7 and a fraction of 500000 give "09:05:07.500000".
void AppendTime(std::string &text, int16_t hours, int16_t minutes, int16_t seconds,
                int32_t fraction) {
  AppendUnsigned(text, static_cast<uint16_t>(hours), 2);
  text += ':';
  AppendUnsigned(text, static_cast<uint16_t>(minutes), 2);
  text += ':';
  AppendUnsigned(text, static_cast<uint16_t>(seconds), 2);
  text += '.';
  // Microseconds: always six digits, or ".5" would read back as five microseconds.
  AppendUnsigned(text, static_cast<uint32_t>(fraction), 6);
}

void AppendTime(std::string &text, const _VALUETIME &time) {
  AppendTime(text, time.hours, time.minutes, time.seconds, time.fraction);
}

// The words are plural whatever the number is, and an unknown unit gives an empty word, so the
// text then ends with the space that RenderValue put after the number.
const char *AgeUnitWord(char unit) {
  switch (unit) {
  case 'D':
    return "days";
  case 'W':
    return "weeks";
  case 'M':
    return "months";
  case 'Y':
    return "years";
  default:
    return "";
  }
}

// The VRs of wide binary values show their numbers (OD as FD does, OL as UL, SV, UV and OV as
// 64-bit integers); any other VR shows its bytes in hexadecimal, one value each.
void AppendBinaryValue(std::string &text, uint16_t vr, const char *bytes) {
  // The caller must pass at least as many bytes as the case copies: eight for OD, SV, UV and OV,
  // four for OL, one for the rest. The numbers are copied out with memcpy because a char pointer
  // promises no alignment for a wider type.
  switch (vr) {
  case kVrOD: {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    AppendFloating(text, value, std::chars_format::general, 8);
    return;
  }
  case kVrOL: {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    AppendUnsigned(text, value);
    return;
  }
  case kVrSV: {
    int64_t value;
    std::memcpy(&value, bytes, sizeof value);
    AppendInteger(text, value);
    return;
  }
  case kVrUV:
  case kVrOV: {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    AppendUnsigned(text, value);
    return;
  }
  default:
    // The cast to uint8_t comes first because a plain char may be signed, and a byte such as 0xFF
    // would otherwise widen to a negative number.
    AppendHex(text, static_cast<uint8_t>(*bytes), 2);
    return;
  }
}

} // namespace

// Renders value index of the element; false when it cannot be read (left out of the text).
// Values that need their text take it from parts, which reads it once for the whole element.
bool VDicomDS::RenderValue(_DICOMELEMENT *element, uint32_t index, ValueParts &parts,
                           std::string &text) {
  const uint16_t vr = element->vr;
  std::string_view part;
  // Sets part to the text of value index. Only the date, time and saturated IS cases call it, so
  // other values never cause the element's text to be read here.
  auto partOfText = [&] {
    return parts.At(index, &part, [&](std::string *all) { return ReadText(element, all); });
  };
  switch (vr) {
  case kVrAE:
  case kVrCS:
  case kVrLO:
  case kVrLT:
  case kVrPN:
  case kVrSH:
  case kVrST:
  case kVrUI:
  case kVrUT: {
    const char *value = GetStringValue(element, index, 1);
    if (!value)
      return false;
    text += value;
    return true;
  }
  case kVrAS: {
    const _VALUEAGE *age = GetAgeValue(element, index, 1);
    if (!age)
      return false;
    AppendUnsigned(text, static_cast<uint32_t>(int32_t{age->number}));
    text += ' ';
    text += AgeUnitWord(age->unit);
    return true;
  }
  case kVrAT: {
    const int32_t *tag = GetLongValue(element, index, 1);
    if (!tag)
      return false;
    // The group is the high half and the element the low half: 0x00100020 gives "0010:0020". The
    // cast to unsigned keeps the shift from copying the sign bit into a group such as 0xFFFE.
    AppendHex(text, static_cast<uint32_t>(*tag) >> 16, 4);
    text += ':';
    AppendHex(text, static_cast<uint32_t>(*tag) & 0xFFFF, 4);
    return true;
  }
  case kVrDA: {
    const _VALUEDATE *date =
        static_cast<_VALUEDATE *>(TypedValues(element, kTypeDate, index, 1, sizeof(_VALUEDATE)));
    // A year of kEmptyField means that the typed value holds no single date. The text of the value
    // is then read again as a range, and only a missing typed value or missing text makes the call
    // fail.
    if (date && date->year != kEmptyField) {
      AppendDate(text, *date);
      return true;
    }
    if (!date || !partOfText())
      return false;
    AppendRange(text, DateRangeOf(part),
                [](std::string &to, const _VALUEDATE &d) { AppendDate(to, d); });
    return true;
  }
  case kVrTM: {
    const _VALUETIME *time =
        static_cast<_VALUETIME *>(TypedValues(element, kTypeTime, index, 1, sizeof(_VALUETIME)));
    // Works as for DA, with the hours as the field that tells a single time from a range.
    if (time && time->hours != kEmptyField) {
      AppendTime(text, *time);
      return true;
    }
    if (!time || !partOfText())
      return false;
    AppendRange(text, TimeRangeOf(part),
                [](std::string &to, const _VALUETIME &t) { AppendTime(to, t); });
    return true;
  }
  case kVrDT: {
    const _VALUEDATETIME *value = GetDateTimeValue(element, index, 1);
    if (!value)
      return false;
    AppendDate(text, _VALUEDATE{value->year, value->month, value->day});
    text += "  ";
    AppendTime(text, value->hours, value->minutes, value->seconds, value->fraction);
    // The offset follows the fraction directly, with no separator added here.
    AppendInteger(text, value->offset, 0, true);
    return true;
  }
  case kVrDS:
  case kVrFD: {
    const double *value = GetDoubleValue(element, index, 1);
    if (!value)
      return false;
    AppendFloating(text, *value, std::chars_format::general, vr == kVrDS ? 16 : 8);
    return true;
  }
  case kVrFL:
  case kVrOF: {
    const float *value = GetFloatValue(element, index, 1);
    if (!value)
      return false;
    AppendFloating(text, *value, std::chars_format::fixed, 6);
    return true;
  }
  case kVrIS:
  case kVrSL:
  case kVrUL: {
    const int32_t *value = GetLongValue(element, index, 1);
    if (!value)
      return false;
    // UL shares the signed 32-bit storage of IS and SL, so its bits are taken as unsigned before
    // widening: a stored -1 shows as 4294967295, while for SL it stays -1.
    int64_t wide = vr == kVrUL ? int64_t{static_cast<uint32_t>(*value)} : *value;
    // A saturated IS holds a larger number: read it again with 64 bits.
    if (vr == kVrIS && *value == std::numeric_limits<int32_t>::max() && partOfText())
      ParseInteger(TrimSpaces(part), &wide);
    AppendInteger(text, wide);
    return true;
  }
  case kVrOW:
  case kVrUS:
  case kVrSS: {
    const int16_t *value = GetShortValue(element, index, 1);
    if (!value)
      return false;
    // The same 16 bits read differently by VR: 0xFFFF shows as -1 for SS and as 65535 for US and
    // OW.
    AppendInteger(text, vr == kVrSS ? int64_t{*value} : int64_t{static_cast<uint16_t>(*value)});
    return true;
  }
  default: {
    // The unit size of the VR sets how many bytes one value spans, and AppendBinaryValue relies on
    // it when it copies the number.
    const char *bytes =
        static_cast<char *>(TypedValues(element, -1, index, 1, VDicomVR::GetUnitSize(vr)));
    if (!bytes)
      return false;
    AppendBinaryValue(text, vr, bytes);
    return true;
  }
  }
}

// Joins the values with backslashes and returns the size with the terminating null, or 0 on
// failure. A null text only measures, so a caller can ask for the size first and then pass a
// buffer of that many bytes. The buffer is written only after every value was handled, so a failed
// call leaves it untouched.
uint32_t VDicomDS::GetConvertValue(_DICOMELEMENT *element, char *text) {
  if (!element || IsForeign(element) || element->length == VTDIC_UNDEFINED_LENGTH ||
      element->length == 0)
    return 0;
  const uint32_t count = GetCountValue(element);
  std::string rendered;
  uint64_t size = 0;
  bool ok = count > 0;
  try {
    std::string one;
    ValueParts parts;
    for (uint32_t index = 0; ok && index < count; ++index) {
      // RenderValue appends, so the previous value has to be cleared first.
      one.clear();
      if (!RenderValue(element, index, parts, one)) {
        // Values of ranges that cannot be read are left out; others fail the whole text.
        if (element->vr == kVrDA || element->vr == kVrTM)
          continue;
        ok = false;
        break;
      }
      if (text) {
        // The test is on size, not on rendered: an empty first value has already counted one byte
        // and still needs its separator, while skipped ranges count nothing and leave no stray
        // one.
        if (size)
          rendered += '\\';
        rendered += one;
      }
      // The extra byte is the separator after the value or, for the last one, the terminating
      // null: "1" and "512" count 2 + 4 = 6, the size of "1\512" with its null.
      size += one.size() + 1;
    }
  } catch (...) {
    // An exception, such as running out of memory while the text grows, becomes an ordinary
    // failure and FreeValue below still runs.
    ok = false;
  }
  FreeValue(element);
  // The size is still 0 when every date or time was left out, and one beyond 32 bits would be cut
  // by the return type.
  if (!ok || size == 0 || size > std::numeric_limits<uint32_t>::max())
    return 0;
  if (text)
    std::memcpy(text, rendered.c_str(), rendered.size() + 1);
  return static_cast<uint32_t>(size);
}
