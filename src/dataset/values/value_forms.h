// How the typed access sees each value representation: the parsed form of its values, the
// value types its getters and setters accept, and the rules shared by parsing and encoding.
#ifndef VTDIC_DATASET_VALUES_VALUE_FORMS_H
#define VTDIC_DATASET_VALUES_VALUE_FORMS_H

#include <cstdint>
#include <string>
#include <string_view>

#include <vtdic/element.h>

namespace vtdic {

// The parsed values of an element, by value representation.
enum class ParsedForm {
  kBytes,     // binary VRs and VRs not in the table: the value bytes (AT: 32-bit tags)
  kText,      // LT, ST, UT: the whole text as one string
  kStrings,   // other list VRs: the trimmed parts, each ending in NUL
  kAges,      // AS: _VALUEAGE
  kDates,     // DA: _VALUEDATE
  kTimes,     // TM: _VALUETIME
  kDateTimes, // DT: _VALUEDATETIME
  kDoubles,   // DS: double
  kIntegers   // IS: int32_t
};
ParsedForm FormOf(uint16_t vr);

// Value type codes of the typed getters and setters.
enum ValueType : int {
  kTypeChar = 0,
  kTypeShort = 1,
  kTypeLong = 2,
  kTypeFloat = 3,
  kTypeDouble = 4,
  kTypeString = 5,
  kTypeAge = 6,
  kTypeDate = 7,
  kTypeTime = 8,
  kTypeDateTime = 9,
  kTypeLong64 = 10
};
// A count of values that stands for all of them from the index on.
constexpr uint32_t kAllValues = 0xFFFFFFFFu;

// Whether the type accepts the VR; codes outside the table accept every VR.
bool AcceptsVR(int type, uint16_t vr);

// Removes the spaces (0x20 only) at both ends.
std::string_view TrimSpaces(std::string_view text);

// The backslash-separated parts of a text, one after the other. Each part is found once, from
// where the one before it ended: going through all of them costs the length of the text.
class Parts {
public:
  explicit Parts(std::string_view text) : m_rest(text) {}
  // The next part; false after the last one (a text has at least one part, maybe empty).
  bool Next(std::string_view *part);
  // Steps over count parts; false when the text has fewer.
  bool Skip(uint32_t count);

private:
  std::string_view m_rest;
  bool m_done = false;
};

// The record of a range slot that its range type leaves empty.
constexpr int16_t kEmptyField = -1;    // 0xFFFF
constexpr int32_t kEmptyWide = 0xFFFF; // 0x0000FFFF
constexpr _VALUEDATE kEmptyDate = {kEmptyField, kEmptyField, kEmptyField};
constexpr _VALUETIME kEmptyTime = {kEmptyField, kEmptyField, kEmptyField, 0, kEmptyWide};
constexpr _VALUEDATETIME kEmptyDateTime = {kEmptyField, kEmptyField, kEmptyField, kEmptyField,
                                           kEmptyField, kEmptyField, kEmptyWide,  kEmptyWide};

// The fraction of a second at the start of a text: up to six digits, taken as microseconds
// (missing digits count as zeros). Gives the number of digits used.
size_t ParseMicroseconds(std::string_view text, int32_t *microseconds);

// Parsers of one value of the list forms (the text of one part, already trimmed).
_VALUEAGE ParseAge(std::string_view text);
_VALUEDATE ParseDate(std::string_view text);
_VALUETIME ParseTime(std::string_view text);
_VALUEDATETIME ParseDateTime(std::string_view text);

// The range ("A", "A-", "-A" or "A-B") of one part of a DA, TM or DT value, white space around
// it ignored. The slots its range type leaves empty hold the empty records above.
_VALUEDATERANGE DateRangeOf(std::string_view part);
_VALUETIMERANGE TimeRangeOf(std::string_view part);
_VALUEDATETIMERANGE DateTimeRangeOf(std::string_view part);

// "A", "A-", "-A" or "A-B" by the range type; both bounds written by `append`.
template <typename Range, typename Append>
void AppendRange(std::string &text, const Range &range, Append append) {
  if (range.rangeType == VTDIC_RANGE_UNTIL)
    text += '-';
  append(text, range.first);
  if (range.rangeType == VTDIC_RANGE_FROM || range.rangeType == VTDIC_RANGE_BETWEEN)
    text += '-';
  if (range.rangeType == VTDIC_RANGE_BETWEEN)
    append(text, range.second);
}

} // namespace vtdic

#endif
