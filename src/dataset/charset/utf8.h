// UTF-8 code points in and out, with the Unicode rule for bad input: each maximal invalid
// subsequence counts as one replacement character.
#ifndef VTDIC_DATASET_CHARSET_UTF8_H
#define VTDIC_DATASET_CHARSET_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtdic::charset {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string &out, uint32_t codePoint);

// The code point that starts at text[position] and the bytes it takes (at least 1); false with
// the replacement character for a byte sequence that is not well-formed UTF-8.
bool ReadUtf8(std::string_view text, size_t position, uint32_t *codePoint, size_t *length);

bool IsWellFormedUtf8(std::string_view text);

// Appends text, each ill-formed part replaced; false when something was replaced.
bool AppendValidUtf8(std::string &out, std::string_view text);

} // namespace vtdic::charset

#endif
