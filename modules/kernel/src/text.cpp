// Splitting text at a separator, one token per call.
#include <vtr/text.h>

#include <cstring>

extern "C" {

int VtrNextToken(const char **cursor, char separator, char *buffer, uint32_t bufferSize,
                 uint32_t *length) {
  if (cursor == nullptr || separator == '\0')
    return VTR_ERROR_ARGUMENT;
  const char *start = *cursor;
  if (start == nullptr)
    return 0;
  const char *end = std::strchr(start, separator);
  const size_t size = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
  if (size >= UINT32_MAX)
    return VTR_ERROR_BUFFER;
  // The length is reported before the buffer is checked, and the cursor has not moved yet, so a
  // caller can pass a null buffer to learn the size and then retry the same token.
  if (length != nullptr)
    *length = static_cast<uint32_t>(size);
  if (buffer == nullptr || size >= bufferSize)
    return VTR_ERROR_BUFFER;
  std::memcpy(buffer, start, size);
  // The size check above left room for this terminator.
  buffer[size] = '\0';
  *cursor = end != nullptr ? end + 1 : nullptr;
  return VTR_OK;
}
}
