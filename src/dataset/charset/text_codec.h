// Text values between the bytes of their character set and UTF-8.
#ifndef VTDIC_DATASET_CHARSET_TEXT_CODEC_H
#define VTDIC_DATASET_CHARSET_TEXT_CODEC_H

#include <string>
#include <string_view>

#include "dataset/charset/character_set.h"

namespace vtdic::charset {

// Which characters end a code extension: every control character does; a backslash does
// where it separates values, and in person names "^" and "=" separate components and groups.
enum class TextKind : uint8_t {
  kValues,     // SH, LO, UC
  kSingleText, // ST, LT, UT: a backslash is an ordinary character
  kPersonName  // PN
};

// Appends the UTF-8 text of bytes. Bytes the set does not define become U+FFFD, one for each
// byte (or for each ill-formed UTF-8 subsequence); false when any was replaced.
bool DecodeText(const CharacterSet &set, TextKind kind, std::string_view bytes,
                std::string &out);

enum class EncodeResult {
  kDone,
  kNotUtf8,          // the text is not well-formed UTF-8
  kNotRepresentable  // a character the set cannot hold
};

// Appends the bytes of utf8 in the set; with code extensions, the escape sequences that switch
// to the elements the set names, and back to the initial state before each delimiter and at
// the end.
EncodeResult EncodeText(const CharacterSet &set, TextKind kind, std::string_view utf8,
                        std::string &out);

} // namespace vtdic::charset

#endif
