/*
 * Converts text values to and from UTF-8 on a path chosen by the set's repertoire. UTF-8 is
 * validated and copied, the GB encodings go through the whole-value codec, and code elements are
 * handled here character by character. Reader and writer each track the elements designated in G0
 * and G1 and reset them at the same control characters and delimiters, so a change to the reset
 * rule must be made in both directions.
 */
#include "dataset/charset/text_codec.h"

#include "dataset/charset/utf8.h"
#include "dataset/charset/whole_value_codec.h"

namespace vtdic::charset {
namespace {

constexpr uint8_t kEscape = 0x1B;

bool IsControl(uint32_t c) { return c < 0x20 || c == 0x7F; }

bool IsDelimiter(TextKind kind, uint32_t c) {
  if (kind == TextKind::kSingleText)
    return false;
  return c == '\\' || (kind == TextKind::kPersonName && (c == '^' || c == '='));
}

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The state of the code elements while a value is read or written: G0 and G1 as designated.
struct Designation {
  CodeElement g0, g1;
  explicit Designation(const CharacterSet &set) : g0(set.g0), g1(set.g1) {}
  void Reset(const CharacterSet &set) { g0 = set.g0, g1 = set.g1; }
  // A designation replaces only the half the element belongs to; the other half stays in force.
  void Designate(CodeElement element) { (IsG1(element) ? g1 : g0) = element; }
};

bool DecodeElements(const CharacterSet &set, TextKind kind, std::string_view bytes,
                    std::string &out) {
  bool clean = true;
  const auto replace = [&] {
    AppendUtf8(out, kReplacementCharacter);
    clean = false;
  };
  const auto append = [&](uint32_t codePoint) {
    if (codePoint)
      AppendUtf8(out, codePoint);
    else
      replace();
  };
  Designation state(set);
  const size_t size = bytes.size();
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  for (size_t i = 0; i < size;) {
    const uint8_t byte = at(i);
    if (byte == kEscape && set.extensions) {
      size_t length;
      const CodeElement element = ElementOfEscape(bytes.substr(i), &length);
      if (element == CodeElement::kNone) {
        // Only the ESC byte is replaced; the bytes after it are then read as ordinary text in the
        // current state.
        replace();
        ++i;
      } else {
        state.Designate(element);
        i += length;
      }
    } else if (IsControl(byte)) {
      state.Reset(set);
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (byte < 0x80) {
      // In a double-byte G0 a byte such as 0x5C can be half of a code, so pairs are taken before
      // any delimiter test. A space still stands for itself. After a bad pair only one byte is
      // skipped, so the next one can start a pair.
      if (IsDoubleByte(state.g0) && byte != ' ') {
        if (i + 1 < size && InRange(byte, 0x21, 0x7E) && InRange(at(i + 1), 0x21, 0x7E)) {
          append(CodePointOf(state.g0, static_cast<uint16_t>(byte << 8 | at(i + 1))));
          i += 2;
        } else {
          replace();
          ++i;
        }
        continue;
      }
      if (IsDelimiter(kind, byte))
        state.Reset(set);
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (state.g1 == CodeElement::kNone) {
      replace();
      ++i;
    } else if (IsDoubleByte(state.g1)) {
      if (i + 1 < size && InRange(byte, 0xA1, 0xFE) && InRange(at(i + 1), 0xA1, 0xFE)) {
        // The table takes 7-bit codes: bytes 0xB0 0xA1 look up 0x3021.
        append(CodePointOf(state.g1, static_cast<uint16_t>((byte & 0x7F) << 8 |
                                                           (at(i + 1) & 0x7F))));
        i += 2;
      } else {
        replace();
        ++i;
      }
    } else {
      append(CodePointOf(state.g1, byte));
      ++i;
    }
  }
  return clean;
}

class ElementEncoder {
public:
  ElementEncoder(const CharacterSet &set, std::string &out) : m_set(set), m_state(set), m_out(out) {}

  // Back to the initial state: G1 is designated again only when the set has an initial G1,
  // since nothing undoes a designation; a reader resets it at the delimiter all the same.
  void Restore() {
    if (m_state.g0 != m_set.g0)
      m_out.append(EscapeOf(m_set.g0));
    if (m_state.g1 != m_set.g1 && m_set.g1 != CodeElement::kNone)
      m_out.append(EscapeOf(m_set.g1));
    // The state resets even when no G1 escape was written, so the next character of such a set
    // after a delimiter gets its escape again.
    m_state.Reset(m_set);
  }

  void Ascii(uint32_t c) {
    // Bytes of G1 sets have the high bit set, so only a double-byte G0 would swallow an ASCII byte
    // and must be left first.
    if (IsDoubleByte(m_state.g0)) {
      m_out.append(EscapeOf(m_set.g0));
      m_state.g0 = m_set.g0;
    }
    m_out.push_back(static_cast<char>(c));
  }

  // The elements in force first, then those the set names in its order.
  bool Other(uint32_t codePoint) {
    uint16_t code;
    if (m_state.g1 != CodeElement::kNone && CodeOf(m_state.g1, codePoint, &code)) {
      Emit(m_state.g1, code);
      return true;
    }
    if (IsDoubleByte(m_state.g0) && CodeOf(m_state.g0, codePoint, &code)) {
      Emit(m_state.g0, code);
      return true;
    }
    // Without extensions no escape may be written, so only the initial elements count.
    if (!m_set.extensions)
      return false;
    for (CodeElement element : m_set.elements) {
      // Elements tried above are passed over, and so are the single-byte G0 sets, which have no
      // code table.
      if (element == m_state.g0 || element == m_state.g1 ||
          (!IsG1(element) && !IsDoubleByte(element)) || !CodeOf(element, codePoint, &code))
        continue;
      m_out.append(EscapeOf(element));
      m_state.Designate(element);
      Emit(element, code);
      return true;
    }
    return false;
  }

private:
  void Emit(CodeElement element, uint16_t code) {
    if (!IsDoubleByte(element)) {
      m_out.push_back(static_cast<char>(code));
      return;
    }
    // Code 0x3021 is written as 0x30 0x21 in G0 and as 0xB0 0xA1 in G1.
    const uint8_t high = IsG1(element) ? 0x80 : 0;
    m_out.push_back(static_cast<char>((code >> 8) | high));
    m_out.push_back(static_cast<char>((code & 0xFF) | high));
  }

  const CharacterSet &m_set;
  Designation m_state;
  std::string &m_out;
};

EncodeResult EncodeElements(const CharacterSet &set, TextKind kind, std::string_view utf8,
                            std::string &out) {
  ElementEncoder encoder(set, out);
  for (size_t position = 0; position < utf8.size();) {
    uint32_t codePoint;
    size_t length;
    if (!ReadUtf8(utf8, position, &codePoint, &length))
      return EncodeResult::kNotUtf8;
    position += length;
    if (IsControl(codePoint) || IsDelimiter(kind, codePoint)) {
      // With ASCII as the initial G0, a JIS X 0208 character before a delimiter comes out as ESC $
      // B, its two bytes, ESC ( B and then the delimiter. Without the switch back, the delimiter
      // would be read as half of a code.
      encoder.Restore();
      out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x80) {
      encoder.Ascii(codePoint);
    } else if (!encoder.Other(codePoint)) {
      return EncodeResult::kNotRepresentable;
    }
  }
  encoder.Restore();
  return EncodeResult::kDone;
}

} // namespace

bool DecodeText(const CharacterSet &set, TextKind kind, std::string_view bytes,
                std::string &out) {
  switch (set.repertoire) {
  case Repertoire::kUtf8:
    return AppendValidUtf8(out, bytes);
  case Repertoire::kGb18030:
  case Repertoire::kGbk:
    return DecodeWhole(set.repertoire, bytes, out);
  case Repertoire::kCodeElements:
    break;
  }
  return DecodeElements(set, kind, bytes, out);
}

EncodeResult EncodeText(const CharacterSet &set, TextKind kind, std::string_view utf8,
                        std::string &out) {
  if (set.repertoire == Repertoire::kCodeElements)
    return EncodeElements(set, kind, utf8, out);
  // Checked up front because EncodeWhole answers only yes or no and could not tell bad input from
  // a character the set lacks.
  if (!IsWellFormedUtf8(utf8))
    return EncodeResult::kNotUtf8;
  if (set.repertoire == Repertoire::kUtf8) {
    out.append(utf8);
    return EncodeResult::kDone;
  }
  return EncodeWhole(set.repertoire, utf8, out) ? EncodeResult::kDone
                                                 : EncodeResult::kNotRepresentable;
}

} // namespace vtdic::charset
