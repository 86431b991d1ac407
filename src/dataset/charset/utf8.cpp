/*
 * Reads and writes UTF-8 one code point at a time; checking and repairing whole texts is built on
 * ReadUtf8. The length it gives is at least 1 even for bad input, so loops that advance by it come
 * to an end.
 */
#include "dataset/charset/utf8.h"

namespace vtdic::charset {

// The code point is not checked: surrogates and values above U+10FFFF would be written as
// ill-formed UTF-8. U+FFFD becomes 0xEF 0xBF 0xBD.
void AppendUtf8(std::string &out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The position must be inside the text. On failure the length covers the lead byte and the trail
// bytes that still fitted: 0xE2 0x82 0x41 gives 2, and the next read starts at 0x41.
bool ReadUtf8(std::string_view text, size_t position, uint32_t *codePoint, size_t *length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(position);
  *length = 1;
  *codePoint = kReplacementCharacter;
  if (lead < 0x80) {
    *codePoint = lead;
    return true;
  }
  size_t trail;
  uint8_t low = 0x80, high = 0xBF; // range of the first trail byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    if (lead == 0xE0)
      low = 0xA0; // no overlong forms
    if (lead == 0xED)
      high = 0x9F; // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F; // nothing above U+10FFFF
  } else {
    return false;
  }
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // trail bytes.
  uint32_t value = lead & (0x3F >> trail);
  for (size_t i = 1; i <= trail; ++i) {
    if (position + i >= text.size())
      return false;
    const uint8_t next = byte(position + i);
    if (next < low || next > high)
      return false;
    value = (value << 6) | (next & 0x3F);
    *length = i + 1;
    low = 0x80;
    high = 0xBF;
  }
  *codePoint = value;
  return true;
}

bool IsWellFormedUtf8(std::string_view text) {
  uint32_t codePoint;
  size_t length;
  for (size_t position = 0; position < text.size(); position += length)
    if (!ReadUtf8(text, position, &codePoint, &length))
      return false;
  return true;
}

bool AppendValidUtf8(std::string &out, std::string_view text) {
  bool clean = true;
  size_t position = 0;
  while (position < text.size()) {
    // Runs of ASCII are copied as they stand.
    size_t run = position;
    while (run < text.size() && static_cast<uint8_t>(text[run]) < 0x80)
      ++run;
    out.append(text.substr(position, run - position));
    position = run;
    if (position == text.size())
      break;
    uint32_t codePoint;
    size_t length;
    // A good sequence is copied as its own bytes, so well-formed text comes out identical.
    if (ReadUtf8(text, position, &codePoint, &length)) {
      out.append(text.substr(position, length));
    } else {
      AppendUtf8(out, kReplacementCharacter);
      clean = false;
    }
    position += length;
  }
  return clean;
}

} // namespace vtdic::charset
