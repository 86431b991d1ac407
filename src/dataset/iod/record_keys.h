// Directory records as the key operations of a data set see them: the elements of a record or
// of the directory, the record an element belongs to, and one snapshot of the record links.
#ifndef VTDIC_DATASET_IOD_RECORD_KEYS_H
#define VTDIC_DATASET_IOD_RECORD_KEYS_H

#include <cstdint>

#include <vtdic/dataset.h>

#include "dataset/iod/key_chains.h"
#include "dataset/tree/data_set_state.h"

namespace vtdic {

class RecordKeys {
public:
  RecordKeys(VDicomDS &ds, const VDicomTree &tree, VDicomDSState &state)
      : m_ds(ds), m_tree(tree), m_state(state) {}

  // The root-level directory elements by tag; for the item tag (FFFE,E000) the next record
  // after element (the first with a null element); any other tag among the elements of the
  // record element.
  _DICOMELEMENT *Find(_DICOMELEMENT *element, uint32_t tag) const;
  // The element with the tag in the record (null: at the root level), inserted with the
  // dictionary's VR when absent.
  _DICOMELEMENT *Attach(_DICOMELEMENT *record, uint32_t tag) const;
  // The record an element belongs to, or null.
  static _DICOMELEMENT *RecordOf(_DICOMELEMENT *element);
  // The records and their links, scanned once.
  KeyChains Take() const;
  // The record's type without surrounding spaces, or null.
  char *TypeOf(_DICOMELEMENT *record) const;
  // The first record of the type from `from` on, `from` included.
  _DICOMELEMENT *FindOfType(const KeyChains &keys, _DICOMELEMENT *from, const char *type,
                            KeyStep step) const;
  // Points the link element at the record offset.
  bool SetLink(_DICOMELEMENT *link, uint32_t recordOffset) const;

private:
  VDicomDS &m_ds;
  const VDicomTree &m_tree;
  VDicomDSState &m_state; // its lookups by tag
};

} // namespace vtdic

#endif
