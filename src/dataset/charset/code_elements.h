// The graphic character sets that DICOM text switches between with ISO 2022 escape sequences,
// and their code tables, built once per process from the C library's converters.
#ifndef VTDIC_DATASET_CHARSET_CODE_ELEMENTS_H
#define VTDIC_DATASET_CHARSET_CODE_ELEMENTS_H

#include <cstdint>
#include <string_view>

namespace vtdic::charset {

enum class CodeElement : uint8_t {
  kNone,
  kAscii,     // ISO-IR 6, G0
  kJisRoman,  // ISO-IR 14, G0: read as ASCII, its 05/12 is the value delimiter all the same
  kLatin1,    // ISO-IR 100, G1 ... the ISO 8859 right halves
  kLatin2,    // ISO-IR 101
  kLatin3,    // ISO-IR 109
  kLatin4,    // ISO-IR 110
  kCyrillic,  // ISO-IR 144
  kArabic,    // ISO-IR 127
  kGreek,     // ISO-IR 126
  kHebrew,    // ISO-IR 138
  kLatin5,    // ISO-IR 148
  kLatin9,    // ISO-IR 203
  kThai,      // ISO-IR 166, G1
  kKatakana,  // ISO-IR 13, G1
  kJisX0208,  // ISO-IR 87, G0, two bytes
  kJisX0212,  // ISO-IR 159, G0, two bytes
  kKsX1001,   // ISO-IR 149, G1, two bytes
  kGb2312,    // ISO-IR 58, G1, two bytes
  kCount
};

// Whether the element is invoked in G1 (bytes 0xA0 to 0xFF) rather than G0.
bool IsG1(CodeElement element);
bool IsDoubleByte(CodeElement element);

// The escape sequence that designates the element (ESC included).
std::string_view EscapeOf(CodeElement element);
// The element whose escape sequence starts text (which starts with ESC), and the sequence's
// length; kNone when it is not one of ours.
CodeElement ElementOfEscape(std::string_view text, size_t *length);

// A character of the element to its code point, 0 when the element does not define it. code is
// the byte (0x80 to 0xFF) for single-byte G1 sets, and the two 7-bit bytes (first in the high
// half, each 0x21 to 0x7E) for double-byte sets.
uint32_t CodePointOf(CodeElement element, uint16_t code);
// The other way: false when the element has no code for the code point.
bool CodeOf(CodeElement element, uint32_t codePoint, uint16_t *code);

} // namespace vtdic::charset

#endif
