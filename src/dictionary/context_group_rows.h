// Loading concepts from a table of context group rows: the built-in one, or a table a test
// makes to reach cases the built-in data does not have (such as a cycle of includes).
#ifndef VTDIC_DICTIONARY_CONTEXT_GROUP_ROWS_H
#define VTDIC_DICTIONARY_CONTEXT_GROUP_ROWS_H

#include <cstdint>

#include <vtdic/context_group.h>

#include "dictionary/generated/builtin_tables.h"

namespace vtdic {

struct ContextGroupTable {
  const builtin::ContextGroupRow *groups;
  uint32_t groupCount;
  const builtin::ContextItemRow *items;
};

const ContextGroupTable &BuiltinContextGroups();

// Appends the concepts of a row to the group, each included row's concepts where the include
// stands. An include of a row that is already being loaded is skipped, so a cycle of includes
// ends. False when a concept could not be inserted.
bool AppendRowConcepts(tagDICOMCONTEXTGROUP *group, const ContextGroupTable &table, uint32_t row);

} // namespace vtdic

#endif
