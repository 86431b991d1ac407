/*
 * Converts between numbers and text in both directions, with no state outside the arguments. The
 * parsers skip white space, consume as much of the text as forms a number and return the position
 * where they stopped, so a caller can go on from there. The integer and hex writers build bare
 * digits in a stack buffer and pass them to AppendPadded, which adds sign and zeros.
 * FormatDecimalString calls AppendFloating with fewer and fewer digits until the text fits. The
 * casts at the end clamp out-of-range doubles before converting, since such a conversion to an
 * integer type is undefined in C++.
 */
#include "dataset/values/number_text.h"

#include <cmath>
#include <limits>

namespace vtdic {
namespace {

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// the set isspace has in the "C" locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t SkipSpace(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at]))
    ++at;
  return at;
}

// Zeros go between sign and digits: "-" and "5" at width 4 give "-005". Text already wider than
// width is never cut, because pad then starts at zero or below.
void AppendPadded(std::string &text, std::string_view sign, std::string_view digits, int width) {
  text += sign;
  for (int pad = width - static_cast<int>(sign.size() + digits.size()); pad > 0; --pad)
    text += '0';
  text += digits;
}

} // namespace

size_t ParseInteger(std::string_view text, int64_t *value) {
  *value = 0;
  size_t at = SkipSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  // Remembers where the digits begin, so that a lone sign or blank text is told apart from a real
  // 0.
  const size_t digits = at;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const unsigned digit = static_cast<unsigned>(text[at] - '0');
    // Tests before multiplying, as the product could wrap. After an overflow the loop still runs
    // on, so the returned length covers the whole digit run.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
      overflow = true;
    else
      magnitude = magnitude * 10 + digit;
  }
  if (at == digits)
    return 0;
  // The negative side reaches one further than the positive, 2^63 against 2^63 - 1. Negating in
  // unsigned arithmetic below lets the lowest int64_t through without signed overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (overflow || magnitude > limit)
    magnitude = limit;
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return at;
}

// Text without a number gives 0, which the caller can't tell from a written 0. "3000000000" gives
// 2147483647.
int32_t ParseInteger32(std::string_view text) {
  int64_t value;
  ParseInteger(text, &value);
  if (value > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Takes neither a sign nor a "0x" prefix: "0x1F" stops at the x, giving value 0 and length 1.
size_t ParseHex(std::string_view text, uint32_t *value) {
  *value = 0;
  size_t at = SkipSpace(text);
  uint64_t number = 0;
  const size_t start = at;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      break;
    // Clamping at each digit keeps number within 32 bits, so the next number * 16 + digit can't
    // overflow 64 bits however long the text is.
    number = std::min<uint64_t>(number * 16 + digit, std::numeric_limits<uint32_t>::max());
  }
  if (at == start)
    return 0;
  *value = static_cast<uint32_t>(number);
  return at;
}

size_t ParseDecimal(std::string_view text, double *value) {
  *value = 0;
  size_t at = SkipSpace(text);
  bool negative = false;
  // from_chars accepts a minus but no plus, so the sign is taken off here and applied to the
  // magnitude at the end.
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  // A second sign is no number: from_chars would take it.
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    return 0;
  double magnitude = 0;
  const char *first = text.data() + at;
  const auto [end, error] =
      std::from_chars(first, text.data() + text.size(), magnitude, std::chars_format::general);
  if (error == std::errc::invalid_argument)
    return 0;
  if (error == std::errc::result_out_of_range) {
    // As strtod: overflow gives infinity, underflow zero. Decide by the exponent's sign.
    std::string_view number(first, static_cast<size_t>(end - first));
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    magnitude = tiny ? 0.0 : HUGE_VAL;
  }
  *value = negative ? -magnitude : magnitude;
  // Counted from the start of text, so skipped white space and the sign are included.
  return static_cast<size_t>(end - text.data());
}

void AppendInteger(std::string &text, int64_t value, int width, bool plusSign) {
  char digits[24];
  // Negating as unsigned is defined even for the lowest int64_t, whose magnitude has no int64_t
  // form.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
  // Zero counts as positive here and gets the '+' when plusSign is set.
  const std::string_view sign = value < 0 ? "-" : plusSign ? "+" : "";
  AppendPadded(text, sign, std::string_view(digits, static_cast<size_t>(result.ptr - digits)),
               width);
}

void AppendUnsigned(std::string &text, uint64_t value, int width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  AppendPadded(text, "", std::string_view(digits, static_cast<size_t>(result.ptr - digits)), width);
}

void AppendHex(std::string &text, uint64_t value, int width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  // to_chars writes hex letters in lower case; the output uses upper case, so 0x1f at width 4
  // becomes "001F".
  for (char *c = digits; c < result.ptr; ++c)
    if (*c >= 'a' && *c <= 'f')
      *c = static_cast<char>(*c - 'a' + 'A');
  AppendPadded(text, "", std::string_view(digits, static_cast<size_t>(result.ptr - digits)), width);
}

void AppendFloating(std::string &text, double value, std::chars_format format, int precision) {
  char buffer[400]; // %.6f of the largest double has 316 characters
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  // When the result does not fit the buffer, nothing is appended and the caller gets no error.
  text.append(buffer, result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0);
}

std::string FormatDecimalString(double value, bool keepPoint) {
  constexpr size_t kMaxLength = 16;
  std::string text;
  // One third takes 17 characters at 15 digits and 16 at 14, so the loop stops at 14.
  for (int digits = 15; digits >= 1; --digits) {
    text.clear();
    AppendFloating(text, value, std::chars_format::general, digits);
    // The isfinite test keeps a point from being added to "inf" or "nan".
    const bool integral = std::isfinite(value) && text.find_first_of(".eE") == std::string::npos;
    if (keepPoint && integral)
      text += '.';
    // Checked after the point was added, so that the point counts toward the limit.
    if (text.size() <= kMaxLength)
      break;
  }
  return text;
}

template <typename Integer> Integer SaturatingCast(double value) {
  // NaN fails both comparisons below and would reach the cast, so it is handled first.
  if (std::isnan(value))
    return 0;
  if (value <= static_cast<double>(std::numeric_limits<Integer>::min()))
    return std::numeric_limits<Integer>::min();
  // The comparison must include equality: the int64_t maximum rounds up to 2^63 as a double, and
  // 2^63 itself does not fit the type.
  if (value >= static_cast<double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(value);
}

// NaN fails both comparisons and stays NaN through the cast.
float SaturatingFloat(double value) {
  if (value > std::numeric_limits<float>::max())
    return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max())
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The template body is visible only in this file, so a further integer type needs its own line
// here or its callers won't link.
template int8_t SaturatingCast<int8_t>(double);
template uint8_t SaturatingCast<uint8_t>(double);
template int16_t SaturatingCast<int16_t>(double);
template uint16_t SaturatingCast<uint16_t>(double);
template int32_t SaturatingCast<int32_t>(double);
template uint32_t SaturatingCast<uint32_t>(double);
template int64_t SaturatingCast<int64_t>(double);

} // namespace vtdic
