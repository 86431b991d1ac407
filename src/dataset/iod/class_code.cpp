// VDicomDS: the class of a data set, from its SOP class UID and the IOD dictionary, and back.
#include <vtdic/dataset.h>

#include <cstring>
#include <string_view>

#include <vtdic/iod.h>

#include "dataset/io/stream_codes.h"
#include "dataset/iod/no_class.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// Longer than any UID; a longer value names no class.
constexpr uint32_t kMaxUidText = 256;

// Stored in (0002,0016) by SetClass: peers see it in the files the library writes.
constexpr std::string_view kSourceApplicationTitle = "VANTROKIT";

// Whether the backslash-separated list holds the UID, compared whole.
bool ListHolds(const char *list, std::string_view uid) {
  // A null list is read as an empty one, which holds a single empty piece.
  std::string_view rest = list ? list : "";
  for (;;) {
    const size_t cut = rest.find('\\');
    // Comparing whole pieces keeps a UID from matching a longer one that starts with it: 1.2 is
    // not found in 1.2.3\1.2.4. Without a further backslash, cut is npos and substr takes all that
    // remains.
    if (rest.substr(0, cut) == uid)
      return true;
    if (cut == std::string_view::npos)
      return false;
    rest.remove_prefix(cut + 1);
  }
}

uint32_t ClassOfUid(std::string_view uid) {
  // An empty UID would equal the single empty piece of a class node without a description, so it
  // has to leave before the search.
  if (uid.empty())
    return kNoClass;
  for (_DICOMIOD *node = VDicomIOD::GetFirst(nullptr, 1); node; node = VDicomIOD::GetNext(node, 1))
    if (node->kind == VTDIC_IOD_CLASS && ListHolds(node->description, uid))
      return node->code;
  return kNoClass;
}

struct ClassModality {
  uint32_t first; // class codes first to last
  uint32_t last;
  std::string_view modality;
};

// Codes 33 to 35 have no row. For them, as for codes above 39, ModalityOf returns an empty text
// and SetClass leaves the modality element as it is.
constexpr ClassModality kModalities[] = {
    {0, 0, "CR"},        {1, 1, "CT"},       {2, 2, "MR"},         {3, 4, "NM"},
    {5, 8, "US"},        {9, 14, "OT"},      {15, 16, "XA"},       {17, 17, "RF"},
    {18, 18, "RTIMAGE"}, {19, 19, "RTDOSE"}, {20, 20, "RTSTRUCT"}, {21, 21, "RTPLAN"},
    {22, 22, "PT"},      {23, 24, "OT"},     {25, 26, "HC"},       {27, 28, "DX"},
    {29, 30, "MG"},      {31, 32, "IO"},     {36, 36, "ES"},       {37, 37, "GM"},
    {38, 38, "SM"},      {39, 39, "XC"}};

std::string_view ModalityOf(uint32_t classCode) {
  for (const ClassModality &row : kModalities)
    if (classCode >= row.first && classCode <= row.last)
      return row.modality;
  return {};
}

} // namespace

unsigned int VDicomDS::GetClass(uint32_t *classCode, const char *uid) {
  uint32_t code = kNoClass;
  unsigned int named = 1;
  if (uid) {
    code = ClassOfUid(uid);
  } else {
    // The data set's own SOP class counts only when the media storage element is absent. One that
    // is present but empty, too long or unreadable still wins and leaves the code at kNoClass.
    _DICOMELEMENT *element = FindFirstElement(nullptr, kTagMediaStorageSopClass, 1);
    if (!element)
      element = FindFirstElement(nullptr, kTagSopClass, 1);
    char text[kMaxUidText];
    if (!element)
      named = 0;
    else if (element->length != 0 && element->length <= kMaxUidText &&
             GetFileBinaryValue(element, text, 0, element->length)) {
      // A value of exactly 256 bytes fills the buffer without a terminator, so strnlen bounds the
      // text. It also cuts at the first null byte, before the spaces are trimmed.
      code = ClassOfUid(TrimSpaces(std::string_view(text, strnlen(text, element->length))));
    }
  }
  if (classCode)
    *classCode = code;
  // 1 says that a UID was passed or an element was there, not that a class was found; for that,
  // callers compare the code with kNoClass.
  return named;
}

uint32_t VDicomDS::GetClassCode() {
  uint32_t code;
  GetClass(&code, nullptr);
  return code;
}

unsigned int VDicomDS::SetClass(uint32_t classCode) {
  const _DICOMIOD *node = VDicomIOD::FindClass(classCode);
  if (!node)
    return 0;
  std::string_view uid = node->description ? node->description : "";
  // A class may list several UIDs; the first one is written.
  uid = uid.substr(0, uid.find('\\'));
  // A class without a UID counts as success and changes nothing.
  if (uid.empty())
    return 1;
  auto set = [this](uint32_t tag, std::string_view text) {
    _DICOMELEMENT *element = FindFirstElement(nullptr, tag, 1);
    if (!element)
      element = InsertElement(nullptr, 0, tag, 0, 0, 0);
    return element && SetBinaryValue(element, text.data(), static_cast<uint32_t>(text.size()));
  };
  // The chain stops at the first failure, and elements set before it keep their new values.
  bool ok = set(kTagMediaStorageSopClass, uid) && set(kTagSopClass, uid);
  if (const std::string_view modality = ModalityOf(classCode); ok && !modality.empty())
    ok = set(kTagModality, modality);
  return ok && set(kTagSourceApplicationEntity, kSourceApplicationTitle) ? 1 : 0;
}
