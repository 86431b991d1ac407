// Rendering of element values for dump. Long values are never read whole for display: pixel
// data of hundreds of megabytes costs one small read.
#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "element_text.h"

namespace {

constexpr uint32_t kBinaryBytesShown = 64;
constexpr uint32_t kTextBytesShown = 256;
constexpr uint32_t kCountPiece = 65536;
constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);
constexpr uint32_t kPixelData = VTDIC_TAG(0x7FE0, 0x0010);
constexpr uint32_t kUtf8BytesDecoded = 65536; // longer text values are shown from their bytes

bool IsVr(uint16_t vr, const char *letters) { return vr == VTDIC_VR_CODE(letters[0], letters[1]); }

bool IsAnyVr(uint16_t vr, std::initializer_list<const char *> list) {
  return std::any_of(list.begin(), list.end(),
                     [vr](const char *letters) { return IsVr(vr, letters); });
}

bool IsTextVr(uint16_t vr) {
  return IsAnyVr(vr, {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM",
                      "UC", "UI", "UR", "UT"});
}

// One value whatever backslashes it holds.
bool IsSingleTextVr(uint16_t vr) { return (VDicomVR::GetKind(vr) & VTDIC_VR_SINGLE_TEXT) != 0; }

bool IsNumberVr(uint16_t vr) { return IsAnyVr(vr, {"US", "SS", "UL", "SL", "FL", "FD", "AT"}); }

std::vector<uint8_t> ReadBytes(VDicomDS &dataSet, _DICOMELEMENT *element, uint32_t offset,
                               uint32_t count) {
  std::vector<uint8_t> bytes(std::min(count, element->length - offset));
  if (bytes.empty() ||
      !dataSet.GetBinaryValue(element, bytes.data(), offset, static_cast<uint32_t>(bytes.size())))
    bytes.clear();
  return bytes;
}

uint32_t CountSeparators(const std::vector<uint8_t> &bytes) {
  return static_cast<uint32_t>(std::count(bytes.begin(), bytes.end(), '\\'));
}

// Counts the backslashes of the value from offset on, reading it in pieces.
uint32_t CountSeparatorsFrom(VDicomDS &dataSet, _DICOMELEMENT *element, uint32_t offset) {
  uint32_t count = 0;
  for (; offset < element->length; offset += kCountPiece) {
    std::vector<uint8_t> piece = ReadBytes(dataSet, element, offset, kCountPiece);
    if (piece.empty())
      break;
    count += CountSeparators(piece);
  }
  return count;
}

// Cuts at kValueTextWidth characters (UTF-8 sequences count as one), never inside one.
void Cut(std::string *text, bool more) {
  size_t characters = 0, cut = 0;
  for (size_t at = 0; at < text->size(); ++at) {
    if ((static_cast<uint8_t>((*text)[at]) & 0xC0) == 0x80)
      continue;
    if (characters == kValueTextWidth - 3)
      cut = at;
    ++characters;
  }
  if (characters > kValueTextWidth) {
    text->resize(cut);
    more = true;
  }
  if (more)
    *text += "...";
}

// Text values whose characters come from the Specific Character Set.
bool IsCharacterSetVr(uint16_t vr) {
  return IsAnyVr(vr, {"LO", "LT", "PN", "SH", "ST", "UC", "UT"});
}

// The value as UTF-8 when it is short enough to be decoded whole. One decoding serves in
// nearly every case: no byte of any character set becomes more than three bytes of UTF-8.
bool ReadUtf8(VDicomDS &dataSet, _DICOMELEMENT *element, std::string *text) {
  if (!IsCharacterSetVr(element->vr) || element->length > kUtf8BytesDecoded)
    return false;
  text->assign(3 * static_cast<size_t>(element->length) + 1, '\0');
  uint32_t size = dataSet.GetUTF8Value(element, text->data(), static_cast<uint32_t>(text->size()));
  if (size > text->size()) { // more than the bound: ask again with the size it gave
    text->assign(size, '\0');
    if (dataSet.GetUTF8Value(element, text->data(), size) != size)
      return false;
  }
  if (size == 0)
    return false;
  text->resize(size - 1); // without the NUL
  return true;
}

// Text from the Specific Character Set as UTF-8 when it is short enough to be decoded whole;
// other text, and any text with rawText, as its bytes. The multiplicity of bytes shown counts
// separators in the bytes read for display; only a value longer than those is read on, from
// where they end.
ValueText DescribeText(VDicomDS &dataSet, _DICOMELEMENT *element, bool rawText) {
  std::string text = "[";
  std::string utf8;
  bool more = false;
  uint32_t multiplicity = 1;
  if (!rawText && ReadUtf8(dataSet, element, &utf8)) {
    for (char c : utf8)
      text += static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? '.' : c;
    if (!IsSingleTextVr(element->vr))
      multiplicity += static_cast<uint32_t>(std::count(utf8.begin(), utf8.end(), '\\'));
  } else {
    std::vector<uint8_t> bytes = ReadBytes(dataSet, element, 0, kTextBytesShown);
    more = element->length > bytes.size();
    if (!IsSingleTextVr(element->vr)) {
      multiplicity += CountSeparators(bytes);
      if (more && !bytes.empty())
        multiplicity += CountSeparatorsFrom(dataSet, element, static_cast<uint32_t>(bytes.size()));
    }
    while (!more && !bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0'))
      bytes.pop_back();
    for (uint8_t byte : bytes)
      text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
  }
  Cut(&text, more);
  text += "]";
  return {text, multiplicity};
}

template <typename T> T Load(const uint8_t *bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The shortest text that reads back to the same number.
template <typename T> std::string Shortest(T value) {
  char text[48];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// One number of a numeric VR, from native bytes.
std::string NumberText(uint16_t vr, const uint8_t *bytes) {
  if (IsVr(vr, "FL"))
    return Shortest(Load<float>(bytes));
  if (IsVr(vr, "FD"))
    return Shortest(Load<double>(bytes));
  char text[48];
  if (IsVr(vr, "US"))
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(Load<uint16_t>(bytes)));
  else if (IsVr(vr, "SS"))
    std::snprintf(text, sizeof text, "%d", static_cast<int>(Load<int16_t>(bytes)));
  else if (IsVr(vr, "UL"))
    std::snprintf(text, sizeof text, "%" PRIu32, Load<uint32_t>(bytes));
  else if (IsVr(vr, "SL"))
    std::snprintf(text, sizeof text, "%" PRId32, Load<int32_t>(bytes));
  else // AT: group and element as two native 16-bit halves
    std::snprintf(text, sizeof text, "(%04X,%04X)", static_cast<unsigned>(Load<uint16_t>(bytes)),
                  static_cast<unsigned>(Load<uint16_t>(bytes + 2)));
  return text;
}

// A fragment of encapsulated pixel data: bytes of a compressed stream, whatever VR the pixel
// data element has.
bool IsFragment(VDicomDS &dataSet, _DICOMELEMENT *element) {
  const _DICOMELEMENT *parent = dataSet.GetParentElement(element);
  return element->tag == kItem && parent != nullptr && parent->tag == kPixelData;
}

// Numbers or hexadecimal units joined by backslashes, as many as fit.
ValueText DescribeBinary(VDicomDS &dataSet, _DICOMELEMENT *element) {
  uint32_t unit = IsFragment(dataSet, element) ? 1 : VDicomVR::GetUnitSize(element->vr);
  std::vector<uint8_t> bytes = ReadBytes(dataSet, element, 0, kBinaryBytesShown);
  bool numbers = IsNumberVr(element->vr);
  std::string text;
  for (size_t at = 0; at + unit <= bytes.size() && text.size() <= kValueTextWidth; at += unit) {
    if (!text.empty())
      text += '\\';
    if (numbers) {
      text += NumberText(element->vr, bytes.data() + at);
      continue;
    }
    for (size_t byte = unit; byte-- > 0;) { // native order: most significant byte last
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(bytes[at + byte]));
      text += digits;
    }
  }
  Cut(&text, element->length > bytes.size());
  uint32_t multiplicity = numbers ? element->length / unit : 1;
  return {text, multiplicity};
}

} // namespace

std::string VrText(uint16_t vr) {
  char first = static_cast<char>(vr >> 8), second = static_cast<char>(vr & 0xFF);
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z')
    return "??";
  return std::string{first, second};
}

std::string TagText(uint32_t tag) {
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", static_cast<unsigned>(tag >> 16),
                static_cast<unsigned>(tag & 0xFFFF));
  return text;
}

std::string TagName(uint32_t tag) {
  uint16_t group = static_cast<uint16_t>(tag >> 16), number = static_cast<uint16_t>(tag & 0xFFFF);
  bool isPrivate = (group & 1) != 0 && group > 0x0008 && group != 0xFFFF;
  if (isPrivate && number >= 0x0010 && number <= 0x00FF)
    return "Private Creator";
  if (const _DICOMTAG *entry = VDicomTag::Find(tag); entry != nullptr && entry->name != nullptr)
    return entry->name;
  return isPrivate ? "Private" : "Unknown";
}

ValueText DescribeValue(VDicomDS &dataSet, _DICOMELEMENT *element, bool rawText) {
  if (element->length == 0)
    return {"(no value)", 0};
  return IsTextVr(element->vr) ? DescribeText(dataSet, element, rawText)
                               : DescribeBinary(dataSet, element);
}
