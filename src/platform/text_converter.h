// Character set conversion through the C library's iconv: one conversion descriptor between two
// named encodings.
#ifndef VTDIC_PLATFORM_TEXT_CONVERTER_H
#define VTDIC_PLATFORM_TEXT_CONVERTER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtdic::platform {

// Why a conversion stopped before the end of its input.
enum class ConvertStop {
  kDone,       // every byte converted
  kInvalid,    // the bytes at the stop are not a character of the source, or the target lacks it
  kIncomplete, // the input ends inside a character
  kFailed      // no descriptor, or the library failed otherwise
};

// Used by one thread at a time; the descriptor is opened by the constructor.
class TextConverter {
public:
  TextConverter(const char *targetEncoding, const char *sourceEncoding);
  ~TextConverter();
  TextConverter(const TextConverter &) = delete;
  TextConverter &operator=(const TextConverter &) = delete;

  bool IsOpen() const;
  // Appends the conversion of input to output, up to the first byte that cannot be converted;
  // consumed receives the number of input bytes converted. The shift state is reset first.
  ConvertStop Convert(const uint8_t *input, size_t length, std::string &output,
                      size_t *consumed);

private:
  void *m_descriptor; // iconv_t, or null when it could not be opened
};

} // namespace vtdic::platform

#endif
