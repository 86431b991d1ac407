// Numbers to text and back without the process locale: a host that calls setlocale must not
// change what is written into values or how they are read.
#ifndef VTDIC_DATASET_VALUES_NUMBER_TEXT_H
#define VTDIC_DATASET_VALUES_NUMBER_TEXT_H

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtdic {

// Parsers in the manner of the C library's strto* functions: leading white space is skipped,
// then an optional sign and the digits; the result is the number of characters used, 0 when
// there was no number (the value is then 0). Results beyond the type saturate.
size_t ParseInteger(std::string_view text, int64_t *value);
size_t ParseHex(std::string_view text, uint32_t *value);
size_t ParseDecimal(std::string_view text, double *value);
// The integer of a text, saturated to 32 bits (an IS value).
int32_t ParseInteger32(std::string_view text);

// printf-like: %d with a minimum width padded with zeros (width counts the sign), and an
// explicit '+' for positive numbers when asked.
void AppendInteger(std::string &text, int64_t value, int width = 0, bool plusSign = false);
void AppendUnsigned(std::string &text, uint64_t value, int width = 0);
void AppendHex(std::string &text, uint64_t value, int width);
// %.<precision>g, or %.<precision>f with fixed.
void AppendFloating(std::string &text, double value, std::chars_format format, int precision);

// A Decimal String of at most 16 characters for a finite value: 15 significant digits in the
// shortest general form, fewer when that is too long (the exponent is never cut off). With keepPoint, an integral
// number keeps a trailing decimal point ("2."), otherwise it has none ("2").
std::string FormatDecimalString(double value, bool keepPoint);

// Floating point to integer: truncated toward zero, saturated to the type's range, NaN as 0.
template <typename Integer> Integer SaturatingCast(double value);
// Double to float; beyond the float range, infinity of the same sign.
float SaturatingFloat(double value);

} // namespace vtdic

#endif
