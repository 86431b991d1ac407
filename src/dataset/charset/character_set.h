// The Specific Character Set (0008,0005) of a level of a data set, read from its defined terms.
#ifndef VTDIC_DATASET_CHARSET_CHARACTER_SET_H
#define VTDIC_DATASET_CHARSET_CHARACTER_SET_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "dataset/charset/code_elements.h"

namespace vtdic::charset {

// How the bytes of a value are read.
enum class Repertoire : uint8_t {
  kCodeElements, // single-byte sets and ISO 2022 code extensions
  kUtf8,         // ISO_IR 192
  kGb18030,
  kGbk
};

struct CharacterSet {
  Repertoire repertoire = Repertoire::kCodeElements;
  // Escape sequences switch code elements (the ISO 2022 terms, or more than one value).
  bool extensions = false;
  // The state each value, line, and (in person names) component starts in: the first value's.
  CodeElement g0 = CodeElement::kAscii;
  CodeElement g1 = CodeElement::kNone;
  // What the encoder may switch to, in the order of the values; ASCII first.
  std::vector<CodeElement> elements{CodeElement::kAscii};
};

// What reading the terms came across (the report flags of the debug callback).
struct TermReport {
  bool guessed = false; // a term that is not a defined term was read as the closest one
  bool ignored = false; // a term that names no known set, or that cannot be combined, was left out
};

// The character set of the value of (0008,0005): values separated by backslashes, each a
// defined term. An empty first value is the default repertoire.
CharacterSet ParseCharacterSet(std::string_view value, TermReport *report);

// The term that names the set ISO_IR 192 (UTF-8).
constexpr std::string_view kUtf8Term = "ISO_IR 192";

} // namespace vtdic::charset

#endif
