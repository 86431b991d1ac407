// The character sets without code extensions that the C library converts whole: GB18030, GBK.
#ifndef VTDIC_DATASET_CHARSET_WHOLE_VALUE_CODEC_H
#define VTDIC_DATASET_CHARSET_WHOLE_VALUE_CODEC_H

#include <string>
#include <string_view>

#include "dataset/charset/character_set.h"

namespace vtdic::charset {

// Appends the UTF-8 text of bytes, each byte that does not start a character replaced with
// U+FFFD; false when any was.
bool DecodeWhole(Repertoire repertoire, std::string_view bytes, std::string &out);
// Appends the bytes of well-formed utf8; false when the set lacks a character.
bool EncodeWhole(Repertoire repertoire, std::string_view utf8, std::string &out);

} // namespace vtdic::charset

#endif
