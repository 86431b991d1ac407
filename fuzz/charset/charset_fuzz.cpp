// Arbitrary bytes as a text value in one of the character sets: the UTF-8 it decodes to is
// well-formed, and when that text can be written back in the set, the bytes written decode to
// the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dataset/charset/character_set.h"
#include "dataset/charset/text_codec.h"
#include "dataset/charset/utf8.h"

using namespace vtdic::charset;

namespace {

const char *const kTerms[] = {
    "",           "ISO_IR 100", "ISO_IR 126",      "ISO_IR 13",       "ISO_IR 166",
    "ISO_IR 192", "GB18030",    "GBK",             "\\ISO 2022 IR 87", "\\ISO 2022 IR 149",
    "\\ISO 2022 IR 58",         "ISO 2022 IR 13\\ISO 2022 IR 87\\ISO 2022 IR 159",
    "ISO 2022 IR 100\\ISO 2022 IR 126\\ISO 2022 IR 144", "ISO-IR 127"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 4096)
    return 0;
  TermReport report;
  const CharacterSet set = ParseCharacterSet(kTerms[data[0] % std::size(kTerms)], &report);
  const TextKind kind = static_cast<TextKind>((data[0] >> 4) % 3);
  const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  std::string text;
  DecodeText(set, kind, bytes, text);
  if (!IsWellFormedUtf8(text))
    __builtin_trap();
  std::string written;
  if (EncodeText(set, kind, text, written) != EncodeResult::kDone)
    return 0;
  std::string again;
  DecodeText(set, kind, written, again);
  if (again != text)
    __builtin_trap();
  return 0;
}
