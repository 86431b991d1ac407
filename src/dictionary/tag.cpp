/*
 * Keeps the tag dictionary as a root-level list of records, with a lookup index beside it that
 * answers Find. The index holds raw record pointers, so changes to the list must reach it as well:
 * Insert appends, Delete invalidates and Reset clears. List order matters, because the earliest
 * matching entry wins.
 */
#include <vtdic/tag.h>

#include "dictionary/dictionary_text.h"
#include "dictionary/first_match_index.h"
#include "dictionary/generated/builtin_tables.h"
#include "dictionary/root_list.h"
#include "dictionary/tag_lookup.h"

namespace {

using List = vtdic::RootList<_DICOMTAG>;
List Table() { return List(VDicomTag::m_InfoTag); }

// Repeating groups are the even groups xx = 00 to 1E: neither private groups nor exact tags
// such as (7FE0,0010) belong to them.
inline bool TagMatches(const _DICOMTAG *entry, uint32_t tag) {
  if ((tag & entry->mask) != entry->code)
    return false;
  if (entry->mask != VTDIC_TAG_MASK_REPEATING_GROUP)
    return true;
  // The low byte of the group number: 60020010 gives 02 and matches, 60010010 gives 01 (odd) and
  // 60200010 gives 20 (above 1E), so both fail.
  const uint32_t repeat = (tag >> 16) & 0xFF;
  return !(repeat & 1) && repeat <= 0x1E;
}

struct TagRules {
  static uint32_t Key(const _DICOMTAG *entry) { return entry->code; }
  static bool IsExact(const _DICOMTAG *entry) { return entry->mask == VTDIC_TAG_MASK_EXACT; }
  static bool Matches(const _DICOMTAG *entry, uint32_t tag) { return TagMatches(entry, tag); }
};
using Lookup = vtdic::FirstMatchIndex<_DICOMTAG, TagRules>;

// Constructed on first use, so the library's initialiser may fill the table from another
// translation unit.
Lookup &Index() {
  // First built inside the constructor of the library's state object at the latest, so it is
  // destroyed after that object, whose destructor still calls Reset.
  static Lookup index;
  return index;
}

} // namespace

unsigned int VDicomTag::Matches(const _DICOMTAG *entry, uint32_t tag) {
  return entry && TagMatches(entry, tag) ? 1 : 0;
}

unsigned int VDicomTag::Default() {
  Reset();
  Index().Reserve(vtdic::builtin::kTagRowsCount);
  for (uint32_t i = 0; i < vtdic::builtin::kTagRowsCount; ++i) {
    const vtdic::builtin::TagRow &row = vtdic::builtin::kTagRows[i];
    if (!Insert(row.code, row.mask, vtdic::BuiltinText(row.name), row.vr, row.vmMin, row.vmMax,
                row.vmStep))
      return 0;
  }
  return 1;
}

_DICOMTAG *VDicomTag::Insert(uint32_t code, uint32_t mask, const char *name, uint16_t vr,
                             uint32_t vmMin, uint32_t vmMax, uint32_t vmStep) {
  char *text = vtdic::ShareText(name);
  if (!text)
    return nullptr;
  _DICOMTAG *entry = Table().Append();
  if (!entry) {
    vtdic::ReleaseText(text);
    return nullptr;
  }
  entry->code = code;
  entry->mask = mask;
  entry->name = text;
  entry->vr = vr;
  entry->vmMin = vmMin;
  entry->vmMax = vmMax;
  entry->vmStep = vmStep;
  // Must follow the assignments above: the index reads mask and code to file the entry.
  Index().Append(entry);
  return entry;
}

_DICOMTAG *VDicomTag::Delete(_DICOMTAG *entry) {
  if (!entry)
    return nullptr;
  vtdic::ReleaseText(entry->name);
  // The index may point at this entry, and a later duplicate it was hiding may now be the answer,
  // so the next Find rebuilds.
  Index().Invalidate();
  return Table().Remove(entry);
}

void VDicomTag::Reset() {
  List table = Table();
  while (_DICOMTAG *entry = table.First()) {
    vtdic::ReleaseText(entry->name);
    table.Remove(entry);
  }
  // Once after the loop is enough, as nothing looks up a tag in between. It also marks the index
  // valid, so later inserts extend it without a rebuild.
  Index().Clear();
}

_DICOMTAG *VDicomTag::GetFirst() { return Table().First(); }
_DICOMTAG *VDicomTag::GetLast() { return Table().Last(); }
_DICOMTAG *VDicomTag::GetPrev(_DICOMTAG *entry) { return List::Prev(entry); }
_DICOMTAG *VDicomTag::GetNext(_DICOMTAG *entry) { return List::Next(entry); }
uint32_t VDicomTag::GetCount() { return Table().Count(); }
unsigned int VDicomTag::Exists(_DICOMTAG *entry) { return Table().Exists(entry); }
_DICOMTAG *VDicomTag::FindIndex(uint32_t index) { return Table().At(index); }
_DICOMTAG *VDicomTag::Find(uint32_t tag) { return Index().Find(Table().First(), tag); }

// The index needs no update, since matching uses only code and mask.
unsigned int VDicomTag::SetName(_DICOMTAG *entry, const char *name) {
  return entry ? vtdic::ReplaceText(&entry->name, name) : 0;
}

_DICOMTAG *vtdic::FindTagLinear(uint32_t tag) { return Lookup::FindLinear(Table().First(), tag); }
