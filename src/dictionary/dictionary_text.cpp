/*
 * Ownership is told from the address alone, so records need no flag for it. ShareText tests the
 * pointer on the way in, ReleaseText repeats that test on the way out, and ReplaceText chains the
 * two.
 */
#include "dictionary/dictionary_text.h"

#include <cstring>
#include <functional>

#include <vtr/kernel.h>

#include "dictionary/generated/builtin_tables.h"

namespace vtdic {

bool IsBuiltinText(const char *text) {
  // std::less gives a total order even for pointers into different objects.
  std::less<const char *> before;
  return text && !before(text, builtin::kTextPool) &&
         before(text, builtin::kTextPool + builtin::kTextPoolSize);
}

char *BuiltinText(uint32_t offset) { return const_cast<char *>(builtin::Text(offset)); }

char *CopyText(const char *text, size_t length) {
  auto *copy = static_cast<char *>(VtrAlloc1(length + 1, 1));
  if (copy)
    std::memcpy(copy, text, length); // the allocation is zero-filled: terminated
  return copy;
}

char *ShareText(const char *text) {
  if (!text)
    return nullptr;
  if (IsBuiltinText(text))
    return const_cast<char *>(text);
  return CopyText(text, std::strlen(text));
}

void ReleaseText(char *text) {
  if (text && !IsBuiltinText(text))
    VtrFree1(text);
}

unsigned int ReplaceText(char **slot, const char *text) {
  char *replacement = ShareText(text);
  if (!replacement)
    return 0;
  // Released only after the copy exists, so a failure keeps the old text and the new text may even
  // point into the old.
  ReleaseText(*slot);
  *slot = replacement;
  return 1;
}

} // namespace vtdic
