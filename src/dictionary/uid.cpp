/*
 * Keeps the UID dictionary as a linked table and fills it from the built-in rows. Default empties
 * the table through Reset and then sends each row through Insert, the same path callers use for
 * their own entries. Entries own their two strings, so Delete and Reset release these before an
 * entry leaves the list.
 */
#include <vtdic/uid.h>

#include <cstring>

#include "dictionary/dictionary_text.h"
#include "dictionary/generated/builtin_tables.h"
#include "dictionary/root_list.h"

namespace {

using List = vtdic::RootList<_DICOMUID>;
// The wrapper is rebuilt on each call; the entries live in the list behind m_InfoUID.
List Table() { return List(VDicomUID::m_InfoUID); }

void ReleaseStrings(_DICOMUID *entry) {
  vtdic::ReleaseText(entry->uid);
  vtdic::ReleaseText(entry->name);
}

} // namespace

unsigned int VDicomUID::Default() {
  Reset();
  for (uint32_t i = 0; i < vtdic::builtin::kUidRowsCount; ++i) {
    const vtdic::builtin::UidRow &row = vtdic::builtin::kUidRows[i];
    if (!Insert(vtdic::BuiltinText(row.uid), vtdic::BuiltinText(row.name), row.type))
      return 0;
  }
  return 1;
}

// The strings are copied after the entry is appended, so a failed copy has to release the other
// one and take the entry off again.
_DICOMUID *VDicomUID::Insert(const char *uid, const char *name, int32_t type) {
  if (!uid || !name)
    return nullptr;
  _DICOMUID *entry = Table().Append();
  if (!entry)
    return nullptr;
  entry->uid = vtdic::ShareText(uid);
  entry->name = vtdic::ShareText(name);
  entry->type = type;
  if (!entry->uid || !entry->name) {
    ReleaseStrings(entry);
    Table().Remove(entry);
    return nullptr;
  }
  return entry;
}

_DICOMUID *VDicomUID::Delete(_DICOMUID *entry) {
  if (!entry)
    return nullptr;
  ReleaseStrings(entry);
  return Table().Remove(entry);
}

void VDicomUID::Reset() {
  List table = Table();
  // First is asked again after each removal, so the loop never steps on from a removed entry.
  while (_DICOMUID *entry = table.First()) {
    ReleaseStrings(entry);
    table.Remove(entry);
  }
}

_DICOMUID *VDicomUID::GetFirst() { return Table().First(); }
_DICOMUID *VDicomUID::GetLast() { return Table().Last(); }
_DICOMUID *VDicomUID::GetPrev(_DICOMUID *entry) { return List::Prev(entry); }
_DICOMUID *VDicomUID::GetNext(_DICOMUID *entry) { return List::Next(entry); }
uint32_t VDicomUID::GetCount() { return Table().Count(); }
unsigned int VDicomUID::Exists(_DICOMUID *entry) { return Table().Exists(entry); }
_DICOMUID *VDicomUID::FindIndex(uint32_t index) { return Table().At(index); }

// With duplicate UIDs the entry nearest the front wins.
_DICOMUID *VDicomUID::Find(const char *uid) {
  if (!uid)
    return nullptr;
  for (_DICOMUID *entry = Table().First(); entry; entry = List::Next(entry))
    if (std::strcmp(entry->uid, uid) == 0)
      return entry;
  return nullptr;
}

unsigned int VDicomUID::SetName(_DICOMUID *entry, const char *name) {
  return entry ? vtdic::ReplaceText(&entry->name, name) : 0;
}
