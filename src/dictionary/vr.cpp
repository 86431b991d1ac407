/*
 * Keeps the VR dictionary as a linked table with an index over the codes for quick lookup. Insert,
 * Delete and Reset change both together, and Find goes through the index while the other accessors
 * walk the list. The property getters at the end build on Find and supply a fallback for codes
 * that are not in the table.
 */
#include <vtdic/vr.h>

#include "dictionary/dictionary_text.h"
#include "dictionary/first_match_index.h"
#include "dictionary/generated/builtin_tables.h"
#include "dictionary/root_list.h"

namespace {

using List = vtdic::RootList<_DICOMVR>;
List Table() { return List(VDicomVR::m_InfoVR); }

// Tells the index how to treat a VR entry: its code is the whole key, with no masks, so an entry
// matches exactly one code.
struct CodeRules {
  static uint32_t Key(const _DICOMVR *entry) { return entry->code; }
  static bool IsExact(const _DICOMVR *) { return true; }
  static bool Matches(const _DICOMVR *entry, uint32_t code) { return entry->code == code; }
};

// Constructed on first use, so the library's initialiser may fill the table from another
// translation unit.
vtdic::FirstMatchIndex<_DICOMVR, CodeRules> &Index() {
  static vtdic::FirstMatchIndex<_DICOMVR, CodeRules> index;
  return index;
}

} // namespace

unsigned int VDicomVR::Default() {
  Reset();
  for (uint32_t i = 0; i < vtdic::builtin::kVrRowsCount; ++i) {
    const vtdic::builtin::VrRow &row = vtdic::builtin::kVrRows[i];
    if (!Insert(row.code, vtdic::BuiltinText(row.name), row.maxLength, row.flags, row.unitSize))
      return 0;
  }
  return 1;
}

// The name is copied before the entry is appended, so a failure of either step leaves the table as
// it was.
_DICOMVR *VDicomVR::Insert(uint16_t code, const char *name, uint32_t maxLength, uint16_t flags,
                           uint16_t unitSize) {
  if (!name)
    return nullptr;
  char *text = vtdic::ShareText(name);
  if (!text)
    return nullptr;
  _DICOMVR *entry = Table().Append();
  if (!entry) {
    vtdic::ReleaseText(text);
    return nullptr;
  }
  entry->code = code;
  entry->name = text;
  entry->maxLength = maxLength;
  entry->flags = flags;
  entry->unitSize = unitSize;
  // The index reads the key from the entry, so code must be set before this call.
  Index().Append(entry);
  return entry;
}

_DICOMVR *VDicomVR::Delete(_DICOMVR *entry) {
  if (!entry)
    return nullptr;
  vtdic::ReleaseText(entry->name);
  // The index may refer to this entry, so it is invalidated before the entry is removed.
  Index().Invalidate();
  return Table().Remove(entry);
}

void VDicomVR::Reset() {
  List table = Table();
  while (_DICOMVR *entry = table.First()) {
    vtdic::ReleaseText(entry->name);
    table.Remove(entry);
  }
  Index().Clear();
}

_DICOMVR *VDicomVR::GetFirst() { return Table().First(); }
_DICOMVR *VDicomVR::GetLast() { return Table().Last(); }
_DICOMVR *VDicomVR::GetPrev(_DICOMVR *entry) { return List::Prev(entry); }
_DICOMVR *VDicomVR::GetNext(_DICOMVR *entry) { return List::Next(entry); }
uint32_t VDicomVR::GetCount() { return Table().Count(); }
unsigned int VDicomVR::Exists(_DICOMVR *entry) { return Table().Exists(entry); }
_DICOMVR *VDicomVR::FindIndex(uint32_t index) { return Table().At(index); }

_DICOMVR *VDicomVR::Find(uint16_t code) { return Index().Find(Table().First(), code); }

// Leaves the index alone, because the name is not part of the key.
unsigned int VDicomVR::SetName(_DICOMVR *entry, const char *name) {
  return entry ? vtdic::ReplaceText(&entry->name, name) : 0;
}

// Both an unknown code and a stored unit size of 0 give 1, so the result is never 0 and callers
// can divide by it.
uint16_t VDicomVR::GetUnitSize(uint16_t code) {
  const _DICOMVR *entry = Find(code);
  return entry && entry->unitSize ? entry->unitSize : 1;
}

// Returns the whole flags field, not a single bit; unknown codes count as binary.
uint16_t VDicomVR::GetKind(uint16_t code) {
  const _DICOMVR *entry = Find(code);
  return entry ? entry->flags : static_cast<uint16_t>(VTDIC_VR_BINARY);
}

unsigned int VDicomVR::IsLongLength(uint16_t code) {
  const _DICOMVR *entry = Find(code);
  return entry && (entry->flags & VTDIC_VR_LONG_LENGTH) ? 1 : 0;
}
