/*
 * Maps single codes of each character set to Unicode and back, and recognises the escape sequences
 * that select a set. A constant table indexed by CodeElement gives each set's escape, half and
 * converter encoding. The first lookup in a set runs every possible code through a converter and
 * keeps the results for both directions; later lookups only read them. A set without an encoding
 * name has no table, so lookups in it find nothing.
 */
#include "dataset/charset/code_elements.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text_converter.h"

namespace vtdic::charset {
namespace {

struct ElementInfo {
  std::string_view escape;
  const char *encoding; // the C library's name of an encoding that holds the element
  bool g1;
  bool doubleByte;
  uint8_t prefix; // a byte before each double-byte code in that encoding (JIS X 0212 in EUC-JP)
};

// Indexed by CodeElement.
constexpr ElementInfo kElements[] = {
    {"", "", false, false, 0},                     // kNone
    {"\x1b(B", "", false, false, 0},               // kAscii
    {"\x1b(J", "", false, false, 0},               // kJisRoman
    {"\x1b-A", "ISO-8859-1", true, false, 0},      // kLatin1
    {"\x1b-B", "ISO-8859-2", true, false, 0},      // kLatin2
    {"\x1b-C", "ISO-8859-3", true, false, 0},      // kLatin3
    {"\x1b-D", "ISO-8859-4", true, false, 0},      // kLatin4
    {"\x1b-L", "ISO-8859-5", true, false, 0},      // kCyrillic
    {"\x1b-G", "ISO-8859-6", true, false, 0},      // kArabic
    {"\x1b-F", "ISO-8859-7", true, false, 0},      // kGreek
    {"\x1b-H", "ISO-8859-8", true, false, 0},      // kHebrew
    {"\x1b-M", "ISO-8859-9", true, false, 0},      // kLatin5
    {"\x1b-b", "ISO-8859-15", true, false, 0},     // kLatin9
    {"\x1b-T", "TIS-620", true, false, 0},         // kThai
    {"\x1b)I", "SHIFT_JIS", true, false, 0},       // kKatakana: its single bytes
    {"\x1b$B", "EUC-JP", false, true, 0},          // kJisX0208
    {"\x1b$(D", "EUC-JP", false, true, 0x8F},      // kJisX0212
    {"\x1b$)C", "EUC-KR", true, true, 0},          // kKsX1001
    {"\x1b$)A", "EUC-CN", true, true, 0},          // kGb2312
};
// Catches an element added to the enum without a row here; the order of the rows is not checked.
static_assert(std::size(kElements) == static_cast<size_t>(CodeElement::kCount));

constexpr unsigned kRowSize = 94; // codes 0x21 to 0x7E per byte of a double-byte set

const ElementInfo &Info(CodeElement element) { return kElements[static_cast<size_t>(element)]; }

struct CodeTable {
  std::vector<uint32_t> codePoints; // by IndexOf(code), 0 for none
  std::unordered_map<uint32_t, uint16_t> codes;
};

// The code must be in range, or the subtraction wraps. Byte 0xE9 gives 105; the two-byte code
// 0x3021 gives (0x30 - 0x21) * 94 + 0 = 1410.
size_t IndexOf(bool doubleByte, uint16_t code) {
  if (!doubleByte)
    return code - 0x80u;
  return ((code >> 8) - 0x21u) * kRowSize + ((code & 0xFF) - 0x21u);
}

// Every code of the element through one converter to UTF-32: a missing converter leaves the
// table empty, and the element then defines no character.
std::unique_ptr<CodeTable> BuildTable(CodeElement element) {
  const ElementInfo &info = Info(element);
  auto table = std::make_unique<CodeTable>();
  const size_t size = info.doubleByte ? kRowSize * kRowSize : 128;
  table->codePoints.assign(size, 0);
  platform::TextConverter converter("UTF-32LE", info.encoding);
  if (!converter.IsOpen())
    return table;
  std::string out;
  for (size_t index = 0; index < size; ++index) {
    uint8_t bytes[3];
    size_t length = 0;
    uint16_t code;
    if (info.doubleByte) {
      // The inverse of IndexOf: index 1410 is row 15, column 0, hence 0x3021. Its EUC bytes have
      // the high bit set, 0xB0 0xA1, and follow the prefix where there is one.
      code = static_cast<uint16_t>(((index / kRowSize + 0x21) << 8) | (index % kRowSize + 0x21));
      if (info.prefix)
        bytes[length++] = info.prefix;
      bytes[length++] = static_cast<uint8_t>((code >> 8) | 0x80);
      bytes[length++] = static_cast<uint8_t>((code & 0xFF) | 0x80);
    } else {
      code = static_cast<uint16_t>(index + 0x80);
      bytes[length++] = static_cast<uint8_t>(code);
    }
    out.clear();
    size_t consumed;
    // Only a code that yields exactly one UTF-32 unit is entered; the others keep 0.
    if (converter.Convert(bytes, length, out, &consumed) != platform::ConvertStop::kDone ||
        out.size() != 4)
      continue;
    // The bytes go through uint8_t because a signed char would spread its sign over the higher
    // bits.
    const uint32_t codePoint = static_cast<uint8_t>(out[0]) |
                               static_cast<uint8_t>(out[1]) << 8 |
                               static_cast<uint8_t>(out[2]) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(out[3])) << 24;
    table->codePoints[index] = codePoint;
    table->codes.emplace(codePoint, code); // the first code of a code point wins
  }
  return table;
}

// Threads that ask for the same element at once wait for one build. If the build throws, the flag
// stays unset and the next call tries again.
const CodeTable &TableOf(CodeElement element) {
  static std::array<std::once_flag, static_cast<size_t>(CodeElement::kCount)> once;
  static std::array<std::unique_ptr<CodeTable>, static_cast<size_t>(CodeElement::kCount)> tables;
  const size_t slot = static_cast<size_t>(element);
  std::call_once(once[slot], [&] { tables[slot] = BuildTable(element); });
  return *tables[slot];
}

bool HasTable(CodeElement element) { return Info(element).encoding[0] != '\0'; }

} // namespace

bool IsG1(CodeElement element) { return Info(element).g1; }
bool IsDoubleByte(CodeElement element) { return Info(element).doubleByte; }
std::string_view EscapeOf(CodeElement element) { return Info(element).escape; }

CodeElement ElementOfEscape(std::string_view text, size_t *length) {
  // Starts past kNone, which has no sequence to match. The size test must come first, as it covers
  // the accesses to bytes 1 and 2; the full comparison then separates sequences such as ESC $ ) C
  // and ESC $ ) A.
  for (size_t i = 1; i < static_cast<size_t>(CodeElement::kCount); ++i) {
    const std::string_view escape = kElements[i].escape;
    if (text.size() >= escape.size() && text[1] == escape[1] && text[2] == escape[2] &&
        text.substr(0, escape.size()) == escape) {
      *length = escape.size();
      return static_cast<CodeElement>(i);
    }
  }
  *length = 0;
  return CodeElement::kNone;
}

uint32_t CodePointOf(CodeElement element, uint16_t code) {
  if (!HasTable(element))
    return 0;
  const bool doubleByte = IsDoubleByte(element);
  // This test keeps IndexOf within the table. Codes of double-byte sets in G1 must come with the
  // high bits stripped: bytes 0xB0 0xA1 are asked for as 0x3021.
  if (doubleByte ? ((code >> 8) < 0x21 || (code >> 8) > 0x7E || (code & 0xFF) < 0x21 ||
                    (code & 0xFF) > 0x7E)
                 : (code < 0x80 || code > 0xFF))
    return 0;
  return TableOf(element).codePoints[IndexOf(doubleByte, code)];
}

// On false the code is left unwritten. A double-byte code comes back in its 7-bit form, whichever
// half the set is in.
bool CodeOf(CodeElement element, uint32_t codePoint, uint16_t *code) {
  if (!HasTable(element))
    return false;
  const CodeTable &table = TableOf(element);
  const auto found = table.codes.find(codePoint);
  if (found == table.codes.end())
    return false;
  *code = found->second;
  return true;
}

} // namespace vtdic::charset
