/* Splitting text at a separator character. */
#ifndef VTR_TEXT_H
#define VTR_TEXT_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the next token from *cursor: the characters up to the separator or the end of the text.
   A text with n separators has n + 1 tokens, empty ones included ("a//b" split at '/' gives "a",
   "", "b"; "" gives one empty token). On success the token is copied with a final NUL into
   buffer, *length (when given) receives its length, and *cursor moves past the separator, or
   becomes null after the last token. Returns 0 once *cursor is null. A token that does not fit
   (length + 1 > bufferSize) gives VTR_ERROR_BUFFER with *length set and *cursor unchanged, so a
   null buffer with size 0 asks for the length. The separator may not be NUL. */
VTR_API int VtrNextToken(const char **cursor, char separator, char *buffer, uint32_t bufferSize,
                         uint32_t *length);

#ifdef __cplusplus
}
#endif
#endif
