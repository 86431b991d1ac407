/*
 * Moves coded entries between records and the code elements of a sequence item, and keeps
 * independent copies of them. One table pairs each string field with its element, and copying,
 * writing and reading all walk it by index, while the two date-time fields are handled by name.
 * Writing goes through the caller's guard, so a false result leaves it to the caller to drop the
 * partial item by not committing. The Extension argument decides in both directions whether the
 * creator UID and local version depend on each other and on a flag element.
 */
#include "waveform/code_entries.h"

#include <cstring>

#include "waveform/waveform_tags.h"

namespace vtdic::waveform {
namespace {

using presentation::InsertionGuard;

constexpr uint32_t kCodeValue = VTDIC_TAG(0x0008, 0x0100);
constexpr uint32_t kSchemeDesignator = VTDIC_TAG(0x0008, 0x0102);
constexpr uint32_t kSchemeVersion = VTDIC_TAG(0x0008, 0x0103);
constexpr uint32_t kCodeMeaning = VTDIC_TAG(0x0008, 0x0104);
constexpr uint32_t kMappingResource = VTDIC_TAG(0x0008, 0x0105);
constexpr uint32_t kGroupVersion = VTDIC_TAG(0x0008, 0x0106);
constexpr uint32_t kGroupLocalVersion = VTDIC_TAG(0x0008, 0x0107);
constexpr uint32_t kExtensionFlag = VTDIC_TAG(0x0008, 0x010B);
constexpr uint32_t kExtensionCreator = VTDIC_TAG(0x0008, 0x010D);
constexpr uint32_t kContextIdentifier = VTDIC_TAG(0x0008, 0x010F);

// The string fields of the record with their elements, in the record's order.
struct TextField {
  char *tagDICOMCODESEQUENCEITEM::*field;
  uint32_t tag;
};
// The position in this table is also the index into texts_. The loops run to a literal 7, so a new
// row needs those bounds and the array sizes changed with it.
constexpr TextField kTextFields[] = {
    {&tagDICOMCODESEQUENCEITEM::codeValue, kCodeValue},
    {&tagDICOMCODESEQUENCEITEM::codingSchemeDesignator, kSchemeDesignator},
    {&tagDICOMCODESEQUENCEITEM::codingSchemeVersion, kSchemeVersion},
    {&tagDICOMCODESEQUENCEITEM::codeMeaning, kCodeMeaning},
    {&tagDICOMCODESEQUENCEITEM::contextIdentifier, kContextIdentifier},
    {&tagDICOMCODESEQUENCEITEM::mappingResource, kMappingResource},
    {&tagDICOMCODESEQUENCEITEM::contextGroupExtensionCreatorUID, kExtensionCreator},
};
// Must stay the position of contextGroupExtensionCreatorUID in kTextFields, because WriteCode and
// ReadCode single that field out by index.
constexpr size_t kCreatorField = 6;

bool WriteText(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item, uint32_t tag,
               const char *text) {
  return presentation::Write(ds, guard.FindOrInsert(item, tag), text);
}

bool WriteDateTime(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item, uint32_t tag,
                   const _VALUEDATETIME *value) {
  _DICOMELEMENT *element = guard.FindOrInsert(item, tag);
  if (!element || !ds.SetDateTimeValue(element, value, 1))
    return false;
  ds.FreeValue(element);
  return true;
}

_VALUEDATETIME *ReadDateTime(VDicomDS &ds, _DICOMELEMENT *element) {
  // An empty element or one of undefined length is reported as null, the same as a missing one, so
  // the record's field stays unset.
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return nullptr;
  return ds.GetDateTimeValue(element, 0, 1);
}

} // namespace

// A memberwise copy would leave the record pointing into the other object's strings, so the fields
// are copied through Assign, which sets the pointers anew.
CodeCopy &CodeCopy::operator=(const CodeCopy &other) {
  if (this != &other)
    Assign(&other.record);
  return *this;
}

void CodeCopy::Clear() {
  for (auto &text : texts_)
    text.reset();
  for (auto &version : versions_)
    version.reset();
  std::memset(&record, 0, sizeof record);
  record.size = VTDIC_CODESEQUENCEITEM_SIZE;
}

void CodeCopy::Assign(const tagDICOMCODESEQUENCEITEM *entry) {
  // Copied aside first: the entry may be this record itself.
  std::optional<std::string> texts[7];
  std::optional<_VALUEDATETIME> versions[2];
  // All allocation happens in this block. If a string copy throws, the old contents are still
  // whole, because Clear has not run yet.
  if (entry) {
    for (size_t i = 0; i < 7; ++i)
      if (const char *text = entry->*kTextFields[i].field)
        texts[i] = text;
    if (entry->contextGroupVersion)
      versions[0] = *entry->contextGroupVersion;
    if (entry->contextGroupLocalVersion)
      versions[1] = *entry->contextGroupLocalVersion;
  }
  Clear();
  for (size_t i = 0; i < 7; ++i) {
    texts_[i] = std::move(texts[i]);
    // The pointer is taken after the move, from the string in its final place. A short string
    // usually keeps its characters inside the object, so a pointer taken from the local copy would
    // dangle.
    if (texts_[i])
      record.*kTextFields[i].field = texts_[i]->data();
  }
  versions_[0] = versions[0];
  versions_[1] = versions[1];
  record.contextGroupVersion = versions_[0] ? &*versions_[0] : nullptr;
  record.contextGroupLocalVersion = versions_[1] ? &*versions_[1] : nullptr;
}

bool WriteCode(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item,
               const tagDICOMCODESEQUENCEITEM &entry, Extension extension) {
  // An extension counts only when both halves are given. With kFlagged, a creator UID without a
  // local version writes neither the UID nor the flag; with kPlain the UID is written by itself.
  const bool extended =
      entry.contextGroupLocalVersion != nullptr && entry.contextGroupExtensionCreatorUID != nullptr;
  for (size_t i = 0; i < 7; ++i) {
    const char *text = entry.*kTextFields[i].field;
    // A null field writes no element, whereas an empty string is passed on to be written.
    if (!text || (i == kCreatorField && extension == Extension::kFlagged && !extended))
      continue;
    if (!WriteText(ds, guard, item, kTextFields[i].tag, text))
      return false;
  }
  if (entry.contextGroupVersion &&
      !WriteDateTime(ds, guard, item, kGroupVersion, entry.contextGroupVersion))
    return false;
  if (entry.contextGroupLocalVersion && (extension == Extension::kPlain || extended) &&
      !WriteDateTime(ds, guard, item, kGroupLocalVersion, entry.contextGroupLocalVersion))
    return false;
  return extension == Extension::kPlain || !extended ||
         WriteText(ds, guard, item, kExtensionFlag, "Y");
}

void ReadCode(VDicomDS &ds, _DICOMELEMENT *item, tagDICOMCODESEQUENCEITEM *entry,
              Extension extension) {
  std::memset(entry, 0, sizeof *entry);
  entry->size = VTDIC_CODESEQUENCEITEM_SIZE;
  if (!item)
    return;
  // With kPlain the two extension fields are read whether or not a flag element exists. With
  // kFlagged the element must be there, and any text but exactly "N", or no text at all, counts as
  // set.
  bool extended = extension == Extension::kPlain;
  if (!extended) {
    _DICOMELEMENT *flag = presentation::ChildWithTag(ds, item, kExtensionFlag);
    const char *text = presentation::FirstString(ds, flag);
    extended = flag != nullptr && !(text && std::strcmp(text, "N") == 0);
  }
  // Fields passed over here remain null from the memset above, so a caller cannot tell an
  // unflagged extension from a missing one.
  for (size_t i = 0; i < 7; ++i)
    if (i != kCreatorField || extended)
      entry->*kTextFields[i].field = presentation::ChildString(ds, item, kTextFields[i].tag);
  entry->contextGroupVersion =
      ReadDateTime(ds, presentation::ChildWithTag(ds, item, kGroupVersion));
  if (extended)
    entry->contextGroupLocalVersion =
        ReadDateTime(ds, presentation::ChildWithTag(ds, item, kGroupLocalVersion));
}

// A missing sequence is handed on as null and ends in a null item, which ReadCode turns into an
// empty record.
_DICOMELEMENT *FirstItemOf(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t sequenceTag) {
  _DICOMELEMENT *sequence = parent ? presentation::ChildWithTag(ds, parent, sequenceTag)
                                   : presentation::RootElement(ds, sequenceTag);
  return presentation::FirstItem(ds, sequence);
}

} // namespace vtdic::waveform
