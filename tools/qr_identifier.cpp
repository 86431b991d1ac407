/*
 * Converts between identifier data sets and the request structures the index works with.
 * ReadIdentifier settles the level first, because each key's own level is then checked against it,
 * and collects the accepted keys with their decoded values. WriteIdentifier goes the other way,
 * pairing such keys with a match's values by position. KeyValue decodes both the keys of a request
 * and the values of indexed files, so the two sides of a comparison have the same form.
 */
#include "qr_identifier.h"

#include <cstring>

#include "dataset_text.h"
#include "element_text.h"

namespace {

// VRs whose values may hold characters beyond ASCII, read and written through the
// character set.
bool IsCharacterText(std::string_view vr) {
  return vr == "SH" || vr == "LO" || vr == "PN" || vr == "ST" || vr == "LT" || vr == "UT" ||
         vr == "UC";
}

std::string Unpadded(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

std::string UTF8Text(VDicomDS &set, _DICOMELEMENT *element) {
  const uint32_t size = set.GetUTF8Value(element, nullptr, 0);
  // The size counts a closing NUL, so 1 already means empty text; for "AB" it is 3, and the text
  // is cut back to 2 below.
  if (size <= 1)
    return {};
  std::string text(size, '\0');
  set.GetUTF8Value(element, text.data(), size);
  text.resize(size - 1);
  return Unpadded(std::move(text));
}

bool IsAscii(const std::string &text) {
  for (unsigned char c : text)
    if (c >= 0x80)
      return false;
  return true;
}

// An ASCII value as it stands, backslashes included.
void SetText(VDicomDS &set, uint32_t tag, const std::string &text) {
  set.FindSetValue(nullptr, tag, text.data(), static_cast<uint32_t>(text.size()),
                   VTDIC_VALUE_CHAR);
}

} // namespace

std::string KeyValue(VDicomDS &set, const QrKey &key) {
  _DICOMELEMENT *element = set.FindFirstElement(nullptr, key.tag, 1);
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return {};
  if (IsCharacterText(key.vr))
    return UTF8Text(set, element);
  return ElementText(set, key.tag);
}

bool ReadIdentifier(VDicomDS &identifier, QrModel model, QrRequest *request, std::string *why) {
  request->keys.clear();
  request->retrieveTitle = false;
  const std::string level = ElementText(identifier, kTagQueryLevel);
  if (!ParseLevel(level, model, &request->level)) {
    *why = level.empty() ? "no query/retrieve level" : "no level " + level + " in this model";
    return false;
  }
  for (_DICOMELEMENT *element = identifier.GetFirstElement(nullptr, 1, 1); element;
       element = identifier.GetNextElement(element, 1, 1)) {
    const uint32_t tag = element->tag;
    // The file meta group, the character set and the level describe the identifier itself and are
    // not looked up as keys.
    if ((tag >> 16) == 0x0002 || tag == kTagCharacterSet || tag == kTagQueryLevel)
      continue;
    if (tag == kTagRetrieveTitle) {
      request->retrieveTitle = true;
      continue;
    }
    const QrKey *key = FindQrKey(tag);
    if (!key) {
      *why = "no key " + TagText(tag) + " in the index";
      return false;
    }
    // Levels compare in enum order: a STUDY request (1) may ask for PatientName (0) but not for
    // Modality (2).
    if (key->level > request->level) {
      *why = TagText(tag) + " is below the " + LevelName(request->level) + " level";
      return false;
    }
    request->keys.push_back({key, KeyValue(identifier, *key)});
  }
  return true;
}

void WriteIdentifier(VDicomDS &out, QrLevel level, const std::vector<QrCondition> &keys,
                     const std::vector<std::string> &values) {
  bool ascii = true;
  for (const std::string &value : values)
    ascii = ascii && IsAscii(value);
  // The character set goes in before the values, which are then written through it.
  if (!ascii)
    SetText(out, kTagCharacterSet, "ISO_IR 192");
  SetText(out, kTagQueryLevel, LevelName(level));
  for (size_t i = 0; i < keys.size(); ++i) {
    const QrKey &key = *keys[i].key;
    _DICOMELEMENT *element =
        out.InsertElement(nullptr, 0, key.tag, VTDIC_VR_CODE(key.vr[0], key.vr[1]), 0, 0);
    // An empty value leaves the inserted element without one, so a key asked for still comes back.
    if (!element || values[i].empty())
      continue;
    if (IsCharacterText(key.vr))
      out.SetUTF8Value(element, values[i].c_str());
    else
      SetText(out, key.tag, values[i]);
  }
}
