/*
 * Keeps the context groups in one static tree: groups are its roots, and the coded concepts of a
 * group are that root's children. Load and Default fill groups from the built-in tables, following
 * includes between rows, and go through the same InsertCodedConcept that callers use. Text
 * arguments are trimmed and copied, so the tree owns its strings and version records, and these
 * must be released before their node is deleted. Searches go through the lists in order and give
 * the first match.
 */
#include <vtdic/context_group.h>

#include <cstring>

#include <vtdic/results.h>
#include <vtr/kernel.h>

#include "dictionary/context_group_rows.h"
#include "dictionary/dictionary_text.h"
#include "dictionary/generated/builtin_tables.h"
#include "dictionary/root_list.h"

namespace {

using vtdic::builtin::ContextGroupRow;
using vtdic::builtin::ContextItemRow;
using Groups = vtdic::RootList<tagDICOMCONTEXTGROUP>;
// A light wrapper made anew for each call; the groups themselves live in the static tree. Table
// works on the roots, Tree on single nodes such as concepts.
Groups Table() { return Groups(VDicomContextGroup::m_ContextGroupsTable); }
VDicomTreeEx &Tree() { return VDicomContextGroup::m_ContextGroupsTable; }

// The cast needs the link to stand at the start of the concept record. A null link gives a null
// concept, which is what ends the loops over children.
tagDICOMCODEDCONCEPT *AsConcept(_DICOMLINK *link) {
  return reinterpret_cast<tagDICOMCODEDCONCEPT *>(link);
}

// A text argument without its leading and trailing spaces; empty (or null) counts as missing.
struct Trimmed {
  // Points into the caller's string and owns nothing. Trailing spaces are still there behind the
  // text, so use it together with length and not as a NUL-terminated string.
  const char *text = nullptr;
  size_t length = 0;

  explicit Trimmed(const char *raw) {
    if (!raw)
      return;
    // A string of spaces alone runs to its NUL here and ends with length 0, the same as an empty
    // one.
    while (*raw == ' ')
      ++raw;
    size_t n = std::strlen(raw);
    while (n && raw[n - 1] == ' ')
      --n;
    text = raw;
    length = n;
  }
  bool Empty() const { return length == 0; }
  // The copy belongs to whoever takes it and is given back with ReleaseText.
  char *Copy() const { return vtdic::CopyText(text, length); }
};

// Independent of the locale; bytes outside a to z are compared as they are.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-insensitive (ASCII) comparison of a trimmed argument with a stored string.
bool SameText(const Trimmed &wanted, const char *stored) {
  // Equal lengths are required first, so the loop can index both strings without looking for a
  // NUL. Only the argument is trimmed: " snm3 " matches a stored "SNM3". A null stored string
  // matches nothing.
  if (!stored || std::strlen(stored) != wanted.length)
    return false;
  for (size_t i = 0; i < wanted.length; ++i)
    if (FoldCase(wanted.text[i]) != FoldCase(stored[i]))
      return false;
  return true;
}

// The record gets its own copy because the caller's may be short-lived, as the local one in
// LoadRow is.
_VALUEDATETIME *CopyVersion(const _VALUEDATETIME *version) {
  auto *copy = static_cast<_VALUEDATETIME *>(VtrAlloc1(1, sizeof(_VALUEDATETIME)));
  if (copy)
    *copy = *version;
  return copy;
}

// Frees what the concept points to, not the concept itself. The node must still exist, so this
// comes before the tree's Delete.
void ReleaseConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  vtdic::ReleaseText(codedConcept->designator);
  vtdic::ReleaseText(codedConcept->schemeVersion);
  vtdic::ReleaseText(codedConcept->value);
  vtdic::ReleaseText(codedConcept->meaning);
  vtdic::ReleaseText(codedConcept->creatorUID);
  VtrFree1(codedConcept->localVersion);
}

void DeleteConcepts(tagDICOMCONTEXTGROUP *group) {
  // The first child is fetched again in each round, since the one before it has just been deleted;
  // no pointer into the list is kept across a deletion.
  while (tagDICOMCODEDCONCEPT *codedConcept = AsConcept(group->link.firstChild)) {
    ReleaseConcept(codedConcept);
    Tree().Delete(&codedConcept->link);
  }
}

// The built-in row with this identifier, or -1.
int32_t FindRow(const Trimmed &identifier) {
  for (uint32_t i = 0; i < vtdic::builtin::kContextGroupRowsCount; ++i)
    if (SameText(identifier, vtdic::builtin::Text(vtdic::builtin::kContextGroupRows[i].identifier)))
      return static_cast<int32_t>(i);
  return -1;
}

// The rows whose concepts are being loaded, innermost first.
struct IncludePath {
  // A chain of records on the call stack, one for each level of inclusion, so it needs no memory
  // of its own. Each outer record outlives the inner ones that point to it.
  uint32_t row;
  const IncludePath *outer;

  // Looks at the rows now being loaded, not at those already finished. This stops circles, but a
  // row included from two separate places is loaded both times.
  bool Contains(uint32_t candidate) const {
    for (const IncludePath *step = this; step; step = step->outer)
      if (step->row == candidate)
        return true;
    return false;
  }
};

bool AppendConcepts(tagDICOMCONTEXTGROUP *group, const vtdic::ContextGroupTable &table,
                    const IncludePath &path) {
  const ContextGroupRow &row = table.groups[path.row];
  // The items of a row lie together in the shared item table. An include is expanded where it
  // stands, so its concepts come between those of the items before and after it.
  for (uint32_t i = row.firstItem; i < row.firstItem + row.itemCount; ++i) {
    const ContextItemRow &item = table.items[i];
    if (item.include) {
      // Row numbers in include count from 1, since 0 marks an ordinary concept: include 5 means
      // row 4.
      const uint32_t included = item.include - 1;
      // A row outside the table or already on the path is passed over without an error. If row 0
      // includes row 1 and row 1 includes row 0, the second visit to row 0 is skipped and loading
      // goes on. False comes only from a failure further down.
      if (included < table.groupCount && !path.Contains(included) &&
          !AppendConcepts(group, table, IncludePath{included, &path}))
        return false;
      continue;
    }
    // No unique flag is given, so a concept reached through two includes is stored twice.
    if (!VDicomContextGroup::InsertCodedConcept(
            group, vtdic::builtin::Text(item.designator), nullptr, vtdic::builtin::Text(item.value),
            vtdic::builtin::Text(item.meaning), nullptr, nullptr, 0))
      return false;
  }
  return true;
}

// A new group from a built-in row with all its concepts; false (and no group) on failure.
bool LoadRow(uint32_t rowIndex) {
  const ContextGroupRow &row = vtdic::builtin::kContextGroupRows[rowIndex];
  const _VALUEDATETIME version = {
      static_cast<int16_t>(row.year), row.month, row.day, 0, 0, 0, 0, 0};
  // Flags are 0 because Load has already looked for the identifier.
  tagDICOMCONTEXTGROUP *group =
      VDicomContextGroup::Insert(vtdic::builtin::Text(row.identifier),
                                 vtdic::builtin::Text(row.name), row.extensible, &version, 0);
  if (!group)
    return false;
  // A half-filled group must not stay: the next Load would find its identifier and report success
  // without adding the missing concepts.
  if (!vtdic::AppendRowConcepts(group, vtdic::BuiltinContextGroups(), rowIndex)) {
    VDicomContextGroup::Delete(group);
    return false;
  }
  return true;
}

// Gives one group the concepts of the built-in row of its identifier; groups that are not
// built in stay as they are.
bool RestoreGroup(tagDICOMCONTEXTGROUP *group) {
  // The row is looked up by the group's own identifier, so a group made by a caller is also
  // refilled when it bears a built-in one.
  const int32_t row = FindRow(Trimmed(group->identifier));
  if (row < 0)
    return true;
  // Concepts added or changed by callers go as well; name, version and extensible are left alone.
  // The deletion comes first, so after a failure the group holds just the concepts appended up to
  // then.
  DeleteConcepts(group);
  return vtdic::AppendRowConcepts(group, vtdic::BuiltinContextGroups(), static_cast<uint32_t>(row));
}

} // namespace

const vtdic::ContextGroupTable &vtdic::BuiltinContextGroups() {
  // Built on the first call and kept for the rest of the program, so the reference stays valid.
  static const ContextGroupTable table = {
      builtin::kContextGroupRows, builtin::kContextGroupRowsCount, builtin::kContextItemRows};
  return table;
}

bool vtdic::AppendRowConcepts(tagDICOMCONTEXTGROUP *group, const ContextGroupTable &table,
                              uint32_t row) {
  // The outermost row has no outer step. The bound is tested here because AppendConcepts indexes
  // the table with the row at once.
  return row < table.groupCount && AppendConcepts(group, table, IncludePath{row, nullptr});
}

uint16_t VDicomContextGroup::Load(const char *identifier) {
  if (!identifier) {
    // Groups already present are kept as they are. A failure ends the loop, and the groups loaded
    // before it remain.
    for (uint32_t i = 0; i < vtdic::builtin::kContextGroupRowsCount; ++i)
      if (!Find(vtdic::builtin::Text(vtdic::builtin::kContextGroupRows[i].identifier)) &&
          !LoadRow(i))
        return VTDIC_ERR_MEMORY;
    return VTDIC_OK;
  }
  const Trimmed wanted(identifier);
  const int32_t row = wanted.Empty() ? -1 : FindRow(wanted);
  // Tested before Find, so an identifier that is not built in is an argument error even when a
  // caller has inserted such a group.
  if (row < 0)
    return VTDIC_ERR_ARGUMENT;
  // Being present is enough: concepts that were changed or deleted are not brought back here,
  // which is the work of Default.
  if (Find(identifier))
    return VTDIC_OK;
  return LoadRow(static_cast<uint32_t>(row)) ? VTDIC_OK : VTDIC_ERR_MEMORY;
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::Insert(const char *identifier, const char *name,
                                                 unsigned int extensible,
                                                 const _VALUEDATETIME *version, uint16_t flags) {
  const Trimmed id(identifier), title(name);
  if (!version || id.Empty() || title.Empty())
    return nullptr;
  // Without the flag a second group may have the same identifier; Find then gives the earlier one.
  if ((flags & VTDIC_CONTEXT_UNIQUE) && Find(identifier))
    return nullptr;
  tagDICOMCONTEXTGROUP *group = Table().Append();
  if (!group)
    return nullptr;
  group->identifier = id.Copy();
  group->name = title.Copy();
  group->extensible = extensible;
  group->version = CopyVersion(version);
  // The three copies are checked together, after each field has been assigned, so Delete can undo
  // the group whichever of them failed.
  if (!group->identifier || !group->name || !group->version) {
    Delete(group);
    return nullptr;
  }
  return group;
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::Delete(tagDICOMCONTEXTGROUP *group) {
  if (!group)
    return nullptr;
  // Children and owned memory go first, as they are reached through the group that Remove takes
  // away.
  DeleteConcepts(group);
  vtdic::ReleaseText(group->identifier);
  vtdic::ReleaseText(group->name);
  VtrFree1(group->version);
  return Table().Remove(group);
}

void VDicomContextGroup::Reset() {
  // Delete unlinks the group, so First gives another one each time until the list is empty.
  while (tagDICOMCONTEXTGROUP *group = Table().First())
    Delete(group);
}

unsigned int VDicomContextGroup::Default(tagDICOMCONTEXTGROUP *group) {
  if (group)
    return RestoreGroup(group) ? 1 : 0;
  unsigned int result = 1;
  // One failure does not end the loop: the remaining groups are still restored, and the result
  // tells that at least one was not.
  for (tagDICOMCONTEXTGROUP *each = Table().First(); each; each = Groups::Next(each))
    if (!RestoreGroup(each))
      result = 0;
  return result;
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::GetFirst() { return Table().First(); }
tagDICOMCONTEXTGROUP *VDicomContextGroup::GetLast() { return Table().Last(); }

tagDICOMCONTEXTGROUP *VDicomContextGroup::GetNext(tagDICOMCONTEXTGROUP *group) {
  return Groups::Next(group);
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::GetPrev(tagDICOMCONTEXTGROUP *group) {
  return Groups::Prev(group);
}

uint32_t VDicomContextGroup::GetCount() { return Table().Count(); }

tagDICOMCONTEXTGROUP *VDicomContextGroup::FindIndex(uint32_t index) { return Table().At(index); }

unsigned int VDicomContextGroup::Exists(tagDICOMCONTEXTGROUP *group) {
  return Table().Exists(group);
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::Find(const char *identifier) {
  // Null, empty and blank identifiers find nothing.
  const Trimmed wanted(identifier);
  if (wanted.Empty())
    return nullptr;
  for (tagDICOMCONTEXTGROUP *group = Table().First(); group; group = Groups::Next(group))
    if (SameText(wanted, group->identifier))
      return group;
  return nullptr;
}

tagDICOMCODEDCONCEPT *
VDicomContextGroup::InsertCodedConcept(tagDICOMCONTEXTGROUP *group, const char *designator,
                                       const char *schemeVersion, const char *value,
                                       const char *meaning, const _VALUEDATETIME *localVersion,
                                       const char *creatorUID, uint16_t flags) {
  const Trimmed scheme(designator), version(schemeVersion), code(value), text(meaning),
      creator(creatorUID);
  // Null means that an optional text is absent, but one that is given must not be blank: a
  // schemeVersion of "  " refuses the concept.
  if (!group || scheme.Empty() || code.Empty() || text.Empty() ||
      (schemeVersion && version.Empty()) || (creatorUID && creator.Empty()))
    return nullptr;
  // Designator and value make up the identity; a different meaning does not make the concept
  // unique.
  if ((flags & VTDIC_CONTEXT_UNIQUE) && FindCodedConcept(group, designator, value))
    return nullptr;
  // Added as the last child, so concepts keep the order of their insertion, which index access
  // follows.
  tagDICOMCODEDCONCEPT *codedConcept =
      AsConcept(Tree().Insert(&group->link, sizeof(tagDICOMCODEDCONCEPT), kTreeLastChild));
  if (!codedConcept)
    return nullptr;
  codedConcept->designator = scheme.Copy();
  codedConcept->value = code.Copy();
  codedConcept->meaning = text.Copy();
  // Failures are gathered up and handled once below, where deleting the concept also frees the
  // copies that succeeded.
  bool complete = codedConcept->designator && codedConcept->value && codedConcept->meaning;
  if (schemeVersion)
    complete = (codedConcept->schemeVersion = version.Copy()) && complete;
  if (creatorUID)
    complete = (codedConcept->creatorUID = creator.Copy()) && complete;
  if (localVersion)
    complete = (codedConcept->localVersion = CopyVersion(localVersion)) && complete;
  if (!complete) {
    DeleteCodedConcept(codedConcept);
    return nullptr;
  }
  return codedConcept;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::DeleteCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  if (!codedConcept)
    return nullptr;
  // Chosen before the node is gone. With A, B and C, deleting B gives C, and deleting C then gives
  // A; the last concept left gives null.
  _DICOMLINK *neighbour =
      codedConcept->link.next ? codedConcept->link.next : codedConcept->link.prev;
  ReleaseConcept(codedConcept);
  Tree().Delete(&codedConcept->link);
  return AsConcept(neighbour);
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::GetFirstCodedConcept(tagDICOMCONTEXTGROUP *group) {
  return group ? AsConcept(group->link.firstChild) : nullptr;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::GetLastCodedConcept(tagDICOMCONTEXTGROUP *group) {
  return group ? AsConcept(group->link.lastChild) : nullptr;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::GetNextCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return codedConcept ? AsConcept(codedConcept->link.next) : nullptr;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::GetPrevCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  return codedConcept ? AsConcept(codedConcept->link.prev) : nullptr;
}

uint32_t VDicomContextGroup::GetCountCodedConcept(tagDICOMCONTEXTGROUP *group) {
  uint32_t count = 0;
  // Counted by walking the children on each call, so a loop condition that calls this costs a full
  // walk every time.
  for (_DICOMLINK *c = group ? group->link.firstChild : nullptr; c; c = c->next)
    ++count;
  return count;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::FindIndexCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                                uint32_t index) {
  _DICOMLINK *c = group ? group->link.firstChild : nullptr;
  // Index 0 takes no step. With three concepts, index 2 takes two steps and index 3 runs off the
  // end, giving null.
  for (; c && index; --index)
    c = c->next;
  return AsConcept(c);
}

// Groups are nodes of the same tree but have no parent, so the last test keeps a group's address
// from passing as a concept.
unsigned int VDicomContextGroup::ExistsCodedConcept(tagDICOMCODEDCONCEPT *codedConcept) {
  // Address first: a stale pointer must not be read.
  return codedConcept && Tree().Exists(&codedConcept->link) && codedConcept->link.parent ? 1 : 0;
}

tagDICOMCONTEXTGROUP *VDicomContextGroup::GetContextGroup(tagDICOMCODEDCONCEPT *codedConcept) {
  return codedConcept ? reinterpret_cast<tagDICOMCONTEXTGROUP *>(codedConcept->link.parent)
                      : nullptr;
}

tagDICOMCODEDCONCEPT *VDicomContextGroup::FindCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                           const char *designator,
                                                           const char *value) {
  // Not const, because the designator may be replaced below. Just the argument is mapped; stored
  // designators are compared as they stand.
  Trimmed scheme(designator);
  const Trimmed code(value);
  if (!group || scheme.Empty() || code.Empty())
    return nullptr;
  // The old SNOMED DICOM microglossary designator names the same codes as SNM3.
  if (SameText(scheme, "99SDM"))
    scheme = Trimmed("SNM3");
  for (_DICOMLINK *c = group->link.firstChild; c; c = c->next)
    if (SameText(scheme, AsConcept(c)->designator) && SameText(code, AsConcept(c)->value))
      return AsConcept(c);
  return nullptr;
}

unsigned int VDicomContextGroup::SetCodeMeaning(tagDICOMCODEDCONCEPT *codedConcept,
                                                const char *meaning) {
  const Trimmed text(meaning);
  if (!codedConcept || text.Empty())
    return 0;
  // Copied before the old text is released: a failure leaves the old meaning in place, and the
  // argument may itself point into that old text.
  char *copy = text.Copy();
  if (!copy)
    return 0;
  vtdic::ReleaseText(codedConcept->meaning);
  codedConcept->meaning = copy;
  return 1;
}
