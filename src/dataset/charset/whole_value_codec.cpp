/*
 * Converts whole values between the GB encodings and UTF-8 with the platform's text converter.
 * Decoding replaces bad bytes and goes on, while encoding gives up when a single conversion call
 * does not take the whole text.
 */
#include "dataset/charset/whole_value_codec.h"

#include <memory>

#include "dataset/charset/utf8.h"
#include "platform/text_converter.h"

namespace vtdic::charset {
namespace {

const char *EncodingName(Repertoire repertoire) {
  return repertoire == Repertoire::kGbk ? "GBK" : "GB18030";
}

// Conversion descriptors are not shared between threads: each thread keeps its own, opened on
// first use, since opening one costs far more than converting a name.
platform::TextConverter &Converter(Repertoire repertoire, bool toUtf8) {
  thread_local std::unique_ptr<platform::TextConverter> converters[2][2];
  // One slot for each pair of encoding and direction; the returned reference belongs to the
  // calling thread.
  auto &slot = converters[repertoire == Repertoire::kGbk][toUtf8];
  if (!slot)
    slot = toUtf8 ? std::make_unique<platform::TextConverter>("UTF-8", EncodingName(repertoire))
                  : std::make_unique<platform::TextConverter>(EncodingName(repertoire), "UTF-8");
  return *slot;
}

} // namespace

bool DecodeWhole(Repertoire repertoire, std::string_view bytes, std::string &out) {
  platform::TextConverter &converter = Converter(repertoire, true);
  const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
  bool clean = true;
  size_t position = 0;
  while (position < bytes.size()) {
    size_t consumed;
    const platform::ConvertStop stop =
        converter.Convert(data + position, bytes.size() - position, out, &consumed);
    // What was converted before the stop is already in out, so position moves to the byte that
    // caused it. That byte alone is replaced below, and the conversion resumes right after it.
    position += consumed;
    if (stop == platform::ConvertStop::kDone)
      break;
    clean = false;
    if (stop == platform::ConvertStop::kFailed) {
      // No converter: ASCII stands, everything else is replaced.
      for (; position < bytes.size(); ++position) {
        const uint8_t byte = data[position];
        if (byte < 0x80)
          out.push_back(static_cast<char>(byte));
        else
          AppendUtf8(out, kReplacementCharacter);
      }
      break;
    }
    AppendUtf8(out, kReplacementCharacter);
    ++position;
  }
  return clean;
}

bool EncodeWhole(Repertoire repertoire, std::string_view utf8, std::string &out) {
  size_t consumed;
  // Anything but a complete conversion gives false, a missing converter included. The caller must
  // then discard out, which may hold part of the text.
  return Converter(repertoire, false)
             .Convert(reinterpret_cast<const uint8_t *>(utf8.data()), utf8.size(), out,
                      &consumed) == platform::ConvertStop::kDone;
}

} // namespace vtdic::charset
