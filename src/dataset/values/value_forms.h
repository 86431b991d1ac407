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

// The k-th backslash-separated part of a text, or false when it has fewer parts.
bool PartOf(std::string_view text, uint32_t index, std::string_view *part);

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
