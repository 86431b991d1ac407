// VDicomDS: display text back into values of the element's VR.
#include <vtdic/dataset.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/values/number_text.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// Reads base-10 numbers one after the other, each followed by one separator character.
class NumberReader {
public:
  explicit NumberReader(std::string_view text) : m_rest(text) {}
  // ParseInteger's result is the number of characters used, so the rest starts right behind the
  // number.
  int64_t Next() {
    int64_t value;
    m_rest.remove_prefix(ParseInteger(m_rest, &value));
    return value;
  }
  // The separator is dropped without looking at which character it is; at the end of the text
  // there is none to drop.
  int64_t NextThenSkip() {
    const int64_t value = Next();
    if (!m_rest.empty())
      m_rest.remove_prefix(1);
    return value;
  }
  std::string_view Rest() const { return m_rest; }

private:
  std::string_view m_rest;
};

// Keeps the low 16 bits: 70000 becomes 4464.
int16_t Field(int64_t value) { return static_cast<int16_t>(value); }

// The unit is found by a word fragment without its first letter, so "3 Weeks" and "3 weeks" both
// give 3 and 'W'. Text with none of the fragments counts as years.
_VALUEAGE AgeFromText(std::string_view text) {
  int64_t number;
  ParseInteger(text, &number);
  char unit = 'Y';
  if (text.find("ays") != std::string_view::npos)
    unit = 'D';
  else if (text.find("eeks") != std::string_view::npos)
    unit = 'W';
  else if (text.find("onths") != std::string_view::npos)
    unit = 'M';
  return _VALUEAGE{Field(number), unit, 0};
}

// One separator is skipped between the two numbers: "0010,0020" gives 0x00100020. The min keeps
// the skip inside the text when nothing follows the group.
uint32_t TagFromText(std::string_view text) {
  uint32_t group, element;
  const size_t used = ParseHex(text, &group);
  text.remove_prefix(std::min(text.size(), used + 1));
  ParseHex(text, &element);
  return (group & 0xFFFF) << 16 | (element & 0xFFFF);
}

// The text order is month, day, year: "12/31/1999" gives month 12, day 31, year 1999.
_VALUEDATE DateFromText(std::string_view text) {
  NumberReader numbers(text);
  _VALUEDATE date{};
  date.month = Field(numbers.NextThenSkip());
  date.day = Field(numbers.NextThenSkip());
  date.year = Field(numbers.NextThenSkip());
  return date;
}

_VALUETIME TimeFromText(std::string_view text) {
  NumberReader numbers(text);
  _VALUETIME time{};
  time.hours = Field(numbers.NextThenSkip());
  time.minutes = Field(numbers.NextThenSkip());
  time.seconds = Field(numbers.NextThenSkip());
  // The character after the seconds is already skipped, so for "12:30:15.25" just "25" arrives
  // here.
  ParseMicroseconds(numbers.Rest(), &time.fraction);
  return time;
}

_VALUEDATETIME DateTimeFromText(std::string_view text) {
  NumberReader numbers(text);
  _VALUEDATETIME value{};
  value.month = Field(numbers.NextThenSkip());
  value.day = Field(numbers.NextThenSkip());
  value.year = Field(numbers.NextThenSkip());
  value.hours = Field(numbers.NextThenSkip());
  value.minutes = Field(numbers.NextThenSkip());
  value.seconds = Field(numbers.NextThenSkip());
  // Nothing is skipped after the fraction: the next character may be the sign of the offset, as in
  // "-0500", and must reach the second parse.
  value.fraction = static_cast<int32_t>(numbers.Next());
  value.offset = static_cast<int32_t>(numbers.Next());
  return value;
}

} // namespace

// Splits the text at backslashes, parses each piece by the element's VR and hands the resulting
// array to SetTypeValue. Parsing is finished before anything is stored, so running out of memory
// on the way leaves the old value in place. A count of 0 empties the value, and text may then be
// null.
unsigned int VDicomDS::SetConvertValue(_DICOMELEMENT *element, const char *text, uint32_t count) {
  if (!element || IsForeign(element) || element->length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  if (count == 0)
    return ReplaceValue(element, nullptr, 0) ? 1 : 0;
  if (!text)
    return 0;
  // At most count values, and never more than the text holds.
  std::vector<std::string_view> texts;
  try {
    std::string_view rest(text);
    for (;;) {
      // For "A\B\C", count 2 gives "A" and "B\C", while count 5 gives three pieces. Empty text
      // still gives one empty piece.
      const size_t cut = rest.find('\\');
      const bool last = cut == std::string_view::npos || texts.size() + 1 == count;
      // String VRs keep the rest of the text, backslashes included, in their last value.
      texts.push_back(last ? rest : rest.substr(0, cut));
      if (last)
        break;
      rest.remove_prefix(cut + 1);
    }
  } catch (...) {
    return 0;
  }
  const uint32_t n = static_cast<uint32_t>(texts.size());
  // Every value parsed from its text (up to its first backslash), then stored in the VR.
  auto store = [&](auto parse) {
    // The parser's return type becomes the item type of the array, so every case below must return
    // the type that SetTypeValue expects for its VR.
    std::vector<decltype(parse(std::string_view()))> values;
    try {
      values.reserve(n);
      for (std::string_view value : texts)
        values.push_back(parse(value.substr(0, value.find('\\'))));
    } catch (...) {
      return false;
    }
    return SetTypeValue(element, values.data(), n, false);
  };
  const uint16_t vr = element->vr;
  bool stored = false;
  switch (vr) {
  case kVrAS:
    stored = store(AgeFromText);
    break;
  case kVrAT:
  case kVrIS:
  case kVrSL:
  case kVrUL:
  case kVrOL:
    stored = store([&](std::string_view v) -> int32_t {
      if (vr == kVrAT)
        return static_cast<int32_t>(TagFromText(v));
      if (vr == kVrUL || vr == kVrOL) {
        // Parsed in 64 bits because the upper half of the unsigned range does not fit int32_t;
        // 4294967295 is passed on as the bits 0xFFFFFFFF.
        int64_t wide;
        ParseInteger(v, &wide);
        return static_cast<int32_t>(static_cast<uint32_t>(wide));
      }
      return ParseInteger32(v);
    });
    break;
  case kVrDA:
    stored = store(DateFromText);
    break;
  case kVrDS:
  case kVrFD:
  case kVrOD:
    stored = store([](std::string_view v) {
      double value;
      ParseDecimal(v, &value);
      return value;
    });
    break;
  case kVrDT:
    stored = store(DateTimeFromText);
    break;
  case kVrFL:
  case kVrOF:
    stored = store([](std::string_view v) {
      double value;
      ParseDecimal(v, &value);
      return SaturatingFloat(value);
    });
    break;
  case kVrOW:
  case kVrSS:
  case kVrUS:
    stored = store([](std::string_view v) {
      int64_t value;
      ParseInteger(v, &value);
      // Signed and unsigned VRs share this path because the low 16 bits are the same: 65535 is
      // passed on as -1.
      return static_cast<int16_t>(value);
    });
    break;
  case kVrTM:
    stored = store(TimeFromText);
    break;
  case kVrSV:
    stored = store([](std::string_view v) {
      int64_t value;
      ParseInteger(v, &value);
      return value;
    });
    break;
  case kVrUV:
  case kVrOV:
    stored = store([](std::string_view v) {
      // from_chars does not skip leading spaces, so they are trimmed first. It is used here
      // because int64_t cannot hold the upper half of the range. Text without digits, or a number
      // too large, leaves value at 0.
      const std::string_view digits = TrimSpaces(v);
      uint64_t value = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
      return value;
    });
    break;
  default: {
    const ParsedForm form = FormOf(vr);
    if (form == ParsedForm::kStrings || form == ParsedForm::kText) {
      // The pieces are laid end to end, each closed by a NUL, with n telling how many there are.
      // They bypass store, which would cut the last one at its first backslash.
      std::string strings;
      try {
        for (std::string_view value : texts)
          strings.append(value).push_back('\0');
      } catch (...) {
        return 0;
      }
      stored = SetTypeValue(element, strings.data(), n, false);
      break;
    }
    // Bytes of any other VR, one hexadecimal number each; a VR of wider units unknown here
    // takes no text, rather than fewer bytes than its values need.
    if (VDicomVR::GetUnitSize(vr) != 1)
      break;
    stored = store([](std::string_view v) {
      uint32_t value;
      ParseHex(v, &value);
      // Keeps the low byte: "1FF" gives 0xFF.
      return static_cast<char>(value & 0xFF);
    });
    break;
  }
  }
  // Still false when the VR took no text.
  return stored ? 1 : 0;
}
