// Strings of dictionary records. Built-in entries point straight at the generated text pool;
// everything else is a private copy from the kernel's first allocator. Releasing tells the
// two apart, so renaming or deleting a built-in entry frees exactly what was allocated.
#ifndef VTDIC_DICTIONARY_DICTIONARY_TEXT_H
#define VTDIC_DICTIONARY_DICTIONARY_TEXT_H

#include <cstddef>
#include <cstdint>

namespace vtdic {

bool IsBuiltinText(const char *text);
// Text of the generated pool at an offset.
char *BuiltinText(uint32_t offset);
// A private copy of length bytes plus a terminator; null on failure.
char *CopyText(const char *text, size_t length);
// Built-in text as it is, anything else copied; null for null or on failure.
char *ShareText(const char *text);
// Frees a private copy; built-in text and null are left alone.
void ReleaseText(char *text);
// Puts a shared or copied text into *slot and releases the old one; 0 (slot unchanged) for a
// null text or on failure, else 1.
unsigned int ReplaceText(char **slot, const char *text);

} // namespace vtdic

#endif
