// VDicomDS: directory records (keys): finding their elements, inserting and deleting records
// with the offset links that chain them.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dataset/iod/directory_codes.h"
#include "dataset/iod/key_chains.h"
#include "dataset/iod/module_nodes.h"
#include "dataset/iod/record_keys.h"
#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"

using namespace vtdic;

namespace {

// Elements of the directory itself, at the root level; every other tag but the item is looked
// for inside a record.
constexpr uint32_t kRootTags[] = {kTagFileSetId,
                                  kTagFileSetDescriptorFile,
                                  kTagFileSetDescriptorCharacterSet,
                                  kTagFirstRootRecord,
                                  kTagLastRootRecord,
                                  kTagFileSetConsistency,
                                  kTagDirectoryRecordSequence};

// Elements every new record gets without a value.
constexpr uint32_t kEmptyRecordTags[] = {
    kTagPrivateRecordUid, kTagReferencedFileId, kTagReferencedSopClassInFile,
    kTagReferencedSopInstanceInFile, kTagReferencedTransferSyntaxInFile};

struct KeyModule {
  const char *type;
  uint32_t moduleCode;
};

// The key module InsertKey applies to a record of each type (compared exactly).
constexpr KeyModule kKeyModules[] = {{"PATIENT", 150},
                                     {"STUDY", 151},
                                     {"SERIES", 152},
                                     {"IMAGE", 153},
                                     {"OVERLAY", 154},
                                     {"MODALITY LUT", 155},
                                     {"VOI LUT", 156},
                                     {"CURVE", 157},
                                     {"STORED PRINT", 158},
                                     {"RT DOSE", 159},
                                     {"RT STRUCTURE SET", 160},
                                     {"RT PLAN", 161},
                                     {"RT TREAT RECORD", 162},
                                     {"TOPIC", 163},
                                     {"VISIT", 164},
                                     {"RESULTS", 165},
                                     {"INTERPRETATION", 166},
                                     {"STUDY COMPONENT", 167},
                                     {"PRESENTATION", 217},
                                     {"WAVEFORM", 218},
                                     {"SR DOCUMENT", 199},
                                     {"KEY OBJECT DOC", 243},
                                     {"PRIVATE", 168}};

_DICOMIOD *KeyModuleOf(const std::string &type) {
  for (const KeyModule &entry : kKeyModules)
    if (type == entry.type)
      return FirstModuleNode(entry.moduleCode);
  return nullptr;
}

uint32_t LinkTarget(const _DICOMELEMENT *link) { return link ? link->recordOffset : 0; }

} // namespace

_DICOMELEMENT *RecordKeys::Find(_DICOMELEMENT *element, uint32_t tag) const {
  if (std::find(std::begin(kRootTags), std::end(kRootTags), tag) != std::end(kRootTags))
    return m_state.ChildWithTag(m_tree, nullptr, tag);
  if (tag == kTagItem) { // the next key among the items, the first without an item
    _DICOMLINK *walk = nullptr;
    if (element)
      walk = element->link.next;
    else if (_DICOMELEMENT *sequence = Find(nullptr, kTagDirectoryRecordSequence))
      walk = sequence->link.firstChild;
    while (walk && (AsElement(walk)->tag != kTagItem || AsElement(walk)->recordOffset == 0))
      walk = walk->next;
    return AsElement(walk);
  }
  return element ? m_state.ChildWithTag(m_tree, element, tag) : nullptr;
}

_DICOMELEMENT *RecordKeys::Attach(_DICOMELEMENT *record, uint32_t tag) const {
  if (_DICOMELEMENT *element = Find(record, tag))
    return element;
  return m_ds.InsertElement(record, 1, tag, 0, 0, 0);
}

// The record is the item directly below the root-level Directory Record Sequence: items of
// sequences inside a record (an icon image) are not records, even with a record offset.
_DICOMELEMENT *RecordKeys::RecordOf(_DICOMELEMENT *element) {
  if (!element)
    return nullptr;
  _DICOMLINK *below = &element->link;
  if (!below->parent)
    return nullptr;
  while (below->parent->parent)
    below = below->parent;
  const _DICOMELEMENT *root = AsElement(below->parent);
  _DICOMELEMENT *record = AsElement(below);
  return root->tag == kTagDirectoryRecordSequence && record->tag == kTagItem &&
                 record->recordOffset != 0
             ? record
             : nullptr;
}

KeyChains RecordKeys::Take() const {
  std::vector<KeyChains::Record> records;
  for (_DICOMELEMENT *item = Find(nullptr, kTagItem); item; item = Find(item, kTagItem))
    records.push_back({item, item->recordOffset, LinkTarget(Find(item, kTagNextRecord)),
                       LinkTarget(Find(item, kTagLowerLevelRecord))});
  return KeyChains(std::move(records), LinkTarget(Find(nullptr, kTagFirstRootRecord)));
}

char *RecordKeys::TypeOf(_DICOMELEMENT *record) const {
  _DICOMELEMENT *type = Find(record, kTagRecordType);
  return type ? m_ds.GetStringValue(type, 0, 1) : nullptr;
}

_DICOMELEMENT *RecordKeys::FindOfType(const KeyChains &keys, _DICOMELEMENT *from, const char *type,
                                      KeyStep step) const {
  if (!type)
    return nullptr;
  for (_DICOMELEMENT *record = from; record; record = keys.Step(record, step)) {
    const char *recordType = TypeOf(record);
    if (recordType && std::strcmp(recordType, type) == 0)
      return record;
  }
  return nullptr;
}

// A link holds its target twice: as the record offset (what the key walks read) and as its
// value (what a writer stores).
bool RecordKeys::SetLink(_DICOMELEMENT *link, uint32_t recordOffset) const {
  if (!link)
    return false;
  link->recordOffset = recordOffset;
  return m_ds.SetBinaryValue(link, &recordOffset, sizeof recordOffset) != 0;
}

char *VDicomDS::GetValueKey(_DICOMELEMENT *key) {
  if (IsForeign(key))
    return nullptr;
  return RecordKeys(*this, m_tree, *m_pState).TypeOf(RecordKeys::RecordOf(key));
}

_DICOMELEMENT *VDicomDS::InsertKey(_DICOMELEMENT *parent, const char *type,
                                   unsigned int applyModule) {
  if (IsForeign(parent))
    return nullptr;
  const RecordKeys records(*this, m_tree, *m_pState);
  _DICOMELEMENT *sequence = records.Find(nullptr, kTagDirectoryRecordSequence);
  if (!sequence)
    sequence = InsertElement(nullptr, 0, kTagDirectoryRecordSequence, kVrSQ, 1, 0);
  _DICOMELEMENT *item = sequence && sequence->length == VTDIC_UNDEFINED_LENGTH
                            ? InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND)
                            : nullptr;
  if (!item)
    return nullptr;
  // The new item has no record offset yet, so it is not one of the keys.
  const KeyChains keys = records.Take();
  _DICOMELEMENT *parentKey = RecordKeys::RecordOf(parent);
  if (!keys.Has(parentKey)) // a record of another data set is no parent here
    parentKey = nullptr;
  _DICOMELEMENT *first = parentKey ? keys.Step(parentKey, KeyStep::kChild) : keys.Top();
  // Levels may mix record types (an image beside a presentation state, a patient beside a
  // topic): the caller's type stands; a record without one takes the type of its level.
  std::string recordType = type ? type : "";
  if (const char *levelType = first && recordType.empty() ? records.TypeOf(first) : nullptr;
      levelType && *levelType)
    recordType = levelType;
  _DICOMELEMENT *previous = first ? keys.End(first, KeyStep::kNext) : nullptr;
  const uint32_t offset = keys.AvailableOffset();
  item->recordOffset = offset;

  _DICOMELEMENT *pointer = previous    ? records.Attach(previous, kTagNextRecord)
                           : parentKey ? records.Attach(parentKey, kTagLowerLevelRecord)
                                       : records.Attach(nullptr, kTagFirstRootRecord);
  records.SetLink(pointer, offset);
  if (!parentKey)
    records.SetLink(records.Attach(nullptr, kTagLastRootRecord), offset);

  for (const uint32_t tag : kEmptyRecordTags)
    InsertElement(item, 1, tag, 0, 0, 0);
  records.SetLink(records.Attach(item, kTagNextRecord), 0);
  records.SetLink(records.Attach(item, kTagLowerLevelRecord), 0);
  const uint16_t inUse = 0;
  SetBinaryValue(records.Attach(item, kTagRecordInUse), &inUse, sizeof inUse);
  if (!recordType.empty()) {
    SetBinaryValue(records.Attach(item, kTagRecordType), recordType.data(),
                   static_cast<uint32_t>(recordType.size()));
    if (applyModule == 1)
      InsertModuleKey(item, KeyModuleOf(recordType), 1);
  }
  return item;
}

// The records below go first; then the record that pointed to this one, or the parent's or the
// root's first-record link, takes over its next link.
void VDicomDS::DeleteKey(_DICOMELEMENT *key) {
  if (m_busy || IsForeign(key))
    return;
  const RecordKeys records(*this, m_tree, *m_pState);
  _DICOMELEMENT *record = RecordKeys::RecordOf(key);
  if (!record)
    return;
  const KeyChains keys = records.Take();
  if (!keys.Has(record))
    return;
  _DICOMELEMENT *parent = keys.Step(record, KeyStep::kParent);
  _DICOMELEMENT *previous = keys.Step(record, KeyStep::kPrev);
  const _DICOMELEMENT *next = keys.Step(record, KeyStep::kNext);
  for (_DICOMELEMENT *below : keys.Below(record))
    DeleteElement(below);
  _DICOMELEMENT *pointer = previous ? records.Find(previous, kTagNextRecord)
                           : parent ? records.Find(parent, kTagLowerLevelRecord)
                                    : records.Find(nullptr, kTagFirstRootRecord);
  records.SetLink(pointer, next ? next->recordOffset : 0);
  if (!parent && !next)
    records.SetLink(records.Find(nullptr, kTagLastRootRecord),
                    previous ? previous->recordOffset : 0);
  DeleteElement(record);
}
