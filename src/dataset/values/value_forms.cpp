/*
 * Chooses the parsed form of a VR, says which value types may read it, and parses single parts of
 * text into records. Parts cuts a value at its backslashes, and each part then goes to the parser
 * of its form. The date and time parsers share FieldReader, which moves through the text field by
 * field and stays stopped after the first bad one, so the order of the reads is the order of the
 * text.
 */
#include "dataset/values/value_forms.h"

#include <algorithm>
#include <limits>

#include "dataset/tree/codes.h"
#include "dataset/values/number_text.h"

namespace vtdic {
namespace {

// Clamps instead of wrapping: an age number of 40000 is stored as 32767, not as a negative number.
int16_t ToField(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// True for an empty text too, so callers check the length first.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the next field of `width` digits. A field that is cut short or holds anything but
// digits ends the reading: it and every later field stay 0.
class FieldReader {
public:
  explicit FieldReader(std::string_view text) : m_rest(text) {}

  void Read(int width, int16_t *field) {
    // "20243" gives year 2024, then stops at the month because one digit is left. The rest is not
    // moved, so ParseDateTime can still look for an offset there.
    if (m_stopped || m_rest.size() < static_cast<size_t>(width) ||
        !AllDigits(m_rest.substr(0, width))) {
      m_stopped = true;
      return;
    }
    int64_t value;
    ParseInteger(m_rest.substr(0, width), &value);
    *field = ToField(value);
    m_rest.remove_prefix(width);
  }
  void SkipOptional(char separator) {
    if (!m_stopped && !m_rest.empty() && m_rest.front() == separator)
      m_rest.remove_prefix(1);
  }
  // The fraction after the seconds: up to six digits, taken as microseconds.
  int32_t Microseconds() {
    int32_t value;
    // The digits used are removed first and the surplus ones after them, so with ".1234567+0100"
    // the text left over starts at the sign.
    m_rest.remove_prefix(ParseMicroseconds(m_rest, &value));
    while (!m_rest.empty() && m_rest.front() >= '0' && m_rest.front() <= '9')
      m_rest.remove_prefix(1); // digits beyond the sixth are cut
    return value;
  }
  bool Stopped() const { return m_stopped; }
  std::string_view Rest() const { return m_rest; }
  void Consume(size_t count) { m_rest.remove_prefix(std::min(count, m_rest.size())); }

private:
  std::string_view m_rest;
  bool m_stopped = false;
};

} // namespace

ParsedForm FormOf(uint16_t vr) {
  const uint16_t kind = VDicomVR::GetKind(vr);
  // A VR that is not in the table is kept as bytes, whatever its kind says; this test must come
  // before those for text.
  if (!VDicomVR::Find(vr) || (kind & VTDIC_VR_BINARY))
    return ParsedForm::kBytes;
  if (kind & VTDIC_VR_SINGLE_TEXT)
    return ParsedForm::kText;
  switch (vr) {
  case kVrAS:
    return ParsedForm::kAges;
  case kVrDA:
    return ParsedForm::kDates;
  case kVrTM:
    return ParsedForm::kTimes;
  case kVrDT:
    return ParsedForm::kDateTimes;
  case kVrDS:
    return ParsedForm::kDoubles;
  case kVrIS:
    return ParsedForm::kIntegers;
  default:
    return ParsedForm::kStrings;
  }
}

// The cached values are handed out as an array of the asked type, so the type must match the
// parsed form. IS and AT pass as long because their parsed values are 32 bits wide, and DS passes
// as double.
bool AcceptsVR(int type, uint16_t vr) {
  switch (type) {
  case kTypeChar:
    return vr == kVrOB || vr == kVrSQ || vr == kVrUN;
  case kTypeShort:
    return vr == kVrOW || vr == kVrSS || vr == kVrUS;
  case kTypeLong:
    return vr == kVrAT || vr == kVrIS || vr == kVrSL || vr == kVrUL;
  case kTypeFloat:
    return vr == kVrFL || vr == kVrOF;
  case kTypeDouble:
    return vr == kVrDS || vr == kVrFD;
  case kTypeString:
    return vr == kVrAE || vr == kVrCS || vr == kVrLO || vr == kVrLT || vr == kVrPN || vr == kVrSH ||
           vr == kVrST || vr == kVrUI || vr == kVrUT;
  case kTypeAge:
    return vr == kVrAS;
  case kTypeDate:
    return vr == kVrDA;
  case kTypeTime:
    return vr == kVrTM;
  case kTypeDateTime:
    return vr == kVrDT;
  case kTypeLong64:
    return vr == kVrIS;
  default:
    return true;
  }
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

bool Parts::Next(std::string_view *part) {
  if (m_done)
    return false;
  // "A\" gives "A" and then an empty part. An empty rest is therefore no sign of the end, and
  // m_done is set when no backslash is found.
  const size_t cut = m_rest.find('\\');
  *part = m_rest.substr(0, cut);
  if (cut == std::string_view::npos)
    m_done = true;
  else
    m_rest.remove_prefix(cut + 1);
  return true;
}

bool Parts::Skip(uint32_t count) {
  std::string_view part;
  for (; count; --count)
    if (!Next(&part))
      return false;
  return true;
}

size_t ParseMicroseconds(std::string_view text, int32_t *microseconds) {
  int32_t value = 0;
  size_t digits = 0;
  for (; digits < 6 && digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    value = value * 10 + (text[digits] - '0');
  // Missing digits are filled on the right: "25" becomes 250000 and the result is 2. Six digits
  // reach 999999 at most, which fits.
  for (size_t pad = digits; pad < 6; ++pad)
    value *= 10;
  *microseconds = value;
  return digits;
}

_VALUEAGE ParseAge(std::string_view text) {
  _VALUEAGE age{};
  int64_t number;
  // "018M" gives number 18 and unit M. When the number uses up the text, the unit is 0.
  const size_t used = ParseInteger(text, &number);
  age.number = ToField(number);
  age.unit = used < text.size() ? text[used] : '\0';
  return age;
}

_VALUEDATE ParseDate(std::string_view text) {
  // Any hyphen counts, so "2024-03-05" also gives the empty record, with -1 in each field.
  if (text.find('-') != std::string_view::npos)
    return kEmptyDate; // a range: read it with the range getter
  _VALUEDATE date{};
  FieldReader reader(text);
  reader.Read(4, &date.year);
  reader.SkipOptional('.');
  reader.Read(2, &date.month);
  reader.SkipOptional('.');
  reader.Read(2, &date.day);
  return date;
}

_VALUETIME ParseTime(std::string_view text) {
  if (text.find('-') != std::string_view::npos)
    return kEmptyTime;
  _VALUETIME time{};
  FieldReader reader(text);
  reader.Read(2, &time.hours);
  reader.SkipOptional(':');
  reader.Read(2, &time.minutes);
  reader.SkipOptional(':');
  reader.Read(2, &time.seconds);
  // The fraction needs complete seconds. In "10155" the seconds are cut short, and the 5 left over
  // would otherwise be read as 500000 microseconds.
  if (!reader.Stopped()) {
    reader.SkipOptional('.');
    time.fraction = reader.Microseconds();
  }
  return time;
}

// A hyphen is not turned away here as in ParseDate and ParseTime, since it can be the sign of the
// offset.
_VALUEDATETIME ParseDateTime(std::string_view text) {
  _VALUEDATETIME value{};
  FieldReader reader(text);
  reader.Read(4, &value.year);
  reader.SkipOptional('.');
  reader.Read(2, &value.month);
  reader.SkipOptional('.');
  reader.Read(2, &value.day);
  reader.Read(2, &value.hours);
  reader.SkipOptional(':');
  reader.Read(2, &value.minutes);
  reader.SkipOptional(':');
  reader.Read(2, &value.seconds);
  // A fraction only after a point; an offset only as a sign and four digits.
  std::string_view rest = text.substr(text.size() - reader.Rest().size());
  if (!reader.Stopped() && !rest.empty() && rest.front() == '.') {
    reader.Consume(1);
    value.fraction = reader.Microseconds();
    // Taken again, because reading the fraction has moved the reader on to where an offset may
    // start.
    rest = reader.Rest();
  }
  // This does not ask whether the reader stopped: "2024+0100" has no month but still gets its
  // offset. The four digits are read as one decimal number, so +0100 is stored as 100, not as 60
  // minutes.
  if (rest.size() >= 5 && (rest[0] == '+' || rest[0] == '-') && AllDigits(rest.substr(1, 4))) {
    int64_t offset;
    ParseInteger(rest.substr(0, 5), &offset);
    value.offset = static_cast<int32_t>(offset);
  }
  return value;
}

} // namespace vtdic
