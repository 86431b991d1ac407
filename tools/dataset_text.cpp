/*
 * Asks for the value's size with a null buffer, reads that many characters, then strips NULs and
 * spaces from the end.
 */
#include "dataset_text.h"

std::string ElementText(VDicomDS &set, uint32_t tag) {
  std::string text(set.FindGetValue(nullptr, tag, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_CHAR), '\0');
  if (!text.empty())
    set.FindGetValue(nullptr, tag, text.data(), 0, static_cast<uint32_t>(text.size()),
                     VTDIC_VALUE_CHAR);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
    text.pop_back();
  return text;
}
