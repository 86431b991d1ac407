// VDicomDS: the class of a data set, from its SOP class UID and the IOD dictionary.
#include <vtdic/dataset.h>

#include <cstring>
#include <string_view>

#include <vtdic/iod.h>

#include "dataset/codes.h"

using namespace vtdic;

namespace {

constexpr uint32_t kNoClass = 0xFFFF;
// Longer than any UID; a longer value names no class.
constexpr uint32_t kMaxUidText = 256;

// Whether the backslash-separated list holds the UID, compared whole.
bool ListHolds(const char *list, std::string_view uid) {
  std::string_view rest = list ? list : "";
  for (;;) {
    const size_t cut = rest.find('\\');
    if (rest.substr(0, cut) == uid)
      return true;
    if (cut == std::string_view::npos)
      return false;
    rest.remove_prefix(cut + 1);
  }
}

} // namespace

uint32_t VDicomDS::GetClassCode() {
  _DICOMELEMENT *element = FindFirstElement(nullptr, kTagMediaStorageSopClass, 1);
  if (!element)
    element = FindFirstElement(nullptr, kTagSopClass, 1);
  if (!element || element->length == 0 || element->length > kMaxUidText)
    return kNoClass;
  char text[kMaxUidText];
  if (!GetFileBinaryValue(element, text, 0, element->length))
    return kNoClass;
  std::string_view uid(text, strnlen(text, element->length));
  while (!uid.empty() && uid.front() == ' ')
    uid.remove_prefix(1);
  while (!uid.empty() && uid.back() == ' ')
    uid.remove_suffix(1);
  if (uid.empty())
    return kNoClass;
  for (_DICOMIOD *node = VDicomIOD::GetFirst(nullptr, 1); node; node = VDicomIOD::GetNext(node, 1))
    if (node->kind == VTDIC_IOD_CLASS && ListHolds(node->description, uid))
      return node->code;
  return kNoClass;
}
