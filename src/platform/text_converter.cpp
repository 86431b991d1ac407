/*
 * Feeds input through iconv and appends the result to the caller's string in pieces of up to 1024
 * bytes, until the input is used up or something stops it. When the encodings cannot be opened,
 * the object still exists and Convert answers kFailed.
 */
#include "platform/text_converter.h"

#include <cerrno>

#include <iconv.h>

namespace vtdic::platform {
namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

} // namespace

TextConverter::TextConverter(const char *targetEncoding, const char *sourceEncoding) {
  iconv_t descriptor = ::iconv_open(targetEncoding, sourceEncoding);
  // iconv_open reports failure as -1, not null; storing null gives the other methods one simple
  // test.
  m_descriptor = descriptor == kNoDescriptor ? nullptr : descriptor;
}

TextConverter::~TextConverter() {
  if (m_descriptor)
    ::iconv_close(static_cast<iconv_t>(m_descriptor));
}

bool TextConverter::IsOpen() const { return m_descriptor != nullptr; }

ConvertStop TextConverter::Convert(const uint8_t *input, size_t length, std::string &output,
                                   size_t *consumed) {
  *consumed = 0;
  if (!m_descriptor)
    return ConvertStop::kFailed;
  iconv_t descriptor = static_cast<iconv_t>(m_descriptor);
  ::iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  char *in = const_cast<char *>(reinterpret_cast<const char *>(input));
  size_t inLeft = length;
  char chunk[1024];
  for (;;) {
    char *out = chunk;
    size_t outLeft = sizeof chunk;
    const size_t result = ::iconv(descriptor, &in, &inLeft, &out, &outLeft);
    // Saved at once, since the append below may allocate and change errno.
    const int error = errno;
    output.append(chunk, sizeof chunk - outLeft);
    *consumed = length - inLeft;
    if (result != static_cast<size_t>(-1)) {
      // Flush a final shift sequence of stateful targets.
      out = chunk;
      outLeft = sizeof chunk;
      ::iconv(descriptor, nullptr, nullptr, &out, &outLeft);
      output.append(chunk, sizeof chunk - outLeft);
      return ConvertStop::kDone;
    }
    // Only the chunk is full: in and inLeft already stand past the converted part. 3000 one-byte
    // characters that stay one byte take rounds of 1024, 1024 and 952.
    if (error == E2BIG)
      continue;
    if (error == EILSEQ)
      return ConvertStop::kInvalid;
    if (error == EINVAL)
      return ConvertStop::kIncomplete;
    return ConvertStop::kFailed;
  }
}

} // namespace vtdic::platform
