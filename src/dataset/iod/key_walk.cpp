// VDicomDS: walking directory records along their links, and finding records by type.
#include <vtdic/dataset.h>

#include "dataset/iod/key_chains.h"
#include "dataset/iod/record_keys.h"

using namespace vtdic;

namespace {

// A nonzero sibling stays on one level; zero walks the tree in pre-order, going down into lower
// levels and back up.
KeyStep Forwards(unsigned int sibling) { return sibling ? KeyStep::kNext : KeyStep::kWalkNext; }
KeyStep Backwards(unsigned int sibling) { return sibling ? KeyStep::kPrev : KeyStep::kWalkPrev; }

// One step from a key; null for a null key.
_DICOMELEMENT *StepKey(const RecordKeys &records, _DICOMELEMENT *key, KeyStep step) {
  // Each call scans the records anew, so a caller's loop over single steps costs one scan per
  // step. A null key returns before any scan.
  return key ? records.Take().Step(RecordKeys::RecordOf(key), step) : nullptr;
}

// As far as repeated steps go from a key; a null key starts at the first top-level record.
_DICOMELEMENT *EndKey(const RecordKeys &records, _DICOMELEMENT *key, KeyStep step) {
  // One snapshot serves both Top and End. Without records Top is null, and End then returns null
  // as well.
  const KeyChains keys = records.Take();
  return keys.End(key ? RecordKeys::RecordOf(key) : keys.Top(), step);
}

// FindFirstKey and FindLastKey: from the end that `start` reaches, back the other way.
_DICOMELEMENT *FindKeyFromEnd(const RecordKeys &records, _DICOMELEMENT *key, const char *type,
                              KeyStep start, KeyStep search) {
  // The run to the end and the search back must share one snapshot, since the start record is
  // looked up in the same keys.
  const KeyChains keys = records.Take();
  return records.FindOfType(keys, keys.End(key ? RecordKeys::RecordOf(key) : keys.Top(), start),
                            type, search);
}

// FindPrevKey and FindNextKey: the key's own type, the key itself not tested.
_DICOMELEMENT *FindKeyLikeThis(const RecordKeys &records, _DICOMELEMENT *key, KeyStep step) {
  if (!key)
    return nullptr;
  const KeyChains keys = records.Take();
  _DICOMELEMENT *record = RecordKeys::RecordOf(key);
  // Starting one step away is what leaves the key itself out; at the end of the walk that step is
  // null.
  return records.FindOfType(keys, keys.Step(record, step), records.TypeOf(record), step);
}

} // namespace

_DICOMELEMENT *VDicomDS::GetRootKey(_DICOMELEMENT *key) {
  // Null has to be caught here, because EndKey would take it as the first top-level record. A
  // top-level key has no parent and is its own root.
  return key && !IsForeign(key)
             ? EndKey(RecordKeys(*this, m_tree, *m_pState), key, KeyStep::kParent)
             : nullptr;
}
_DICOMELEMENT *VDicomDS::GetParentKey(_DICOMELEMENT *key) {
  return IsForeign(key) ? nullptr
                        : StepKey(RecordKeys(*this, m_tree, *m_pState), key, KeyStep::kParent);
}
_DICOMELEMENT *VDicomDS::GetChildKey(_DICOMELEMENT *key) {
  return IsForeign(key) ? nullptr
                        : StepKey(RecordKeys(*this, m_tree, *m_pState), key, KeyStep::kChild);
}
// Take top-level records A and B, with C and D below A: the pre-order is A, C, D, B. From D, a
// nonzero sibling gives C, the first of its level, and zero gives A.
_DICOMELEMENT *VDicomDS::GetFirstKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : EndKey(RecordKeys(*this, m_tree, *m_pState), key, Backwards(sibling));
}
// In the same tree, from C, a nonzero sibling gives D and zero gives B. The walk does not cross
// into records that belong to another tree of the snapshot.
_DICOMELEMENT *VDicomDS::GetLastKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : EndKey(RecordKeys(*this, m_tree, *m_pState), key, Forwards(sibling));
}
// With sibling zero the previous record can be on another level: from C it is the parent A, from B
// it is D.
_DICOMELEMENT *VDicomDS::GetPrevKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : StepKey(RecordKeys(*this, m_tree, *m_pState), key, Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::GetNextKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : StepKey(RecordKeys(*this, m_tree, *m_pState), key, Forwards(sibling));
}
// The two steps are opposite: back to the start of the level or tree, then forwards, so the match
// nearest the start is found wherever the key stands.
_DICOMELEMENT *VDicomDS::FindFirstKey(_DICOMELEMENT *key, const char *type, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : FindKeyFromEnd(RecordKeys(*this, m_tree, *m_pState), key, type,
                                         Backwards(sibling), Forwards(sibling));
}
// The same pair swapped: forwards to the end, then backwards to the match nearest it.
_DICOMELEMENT *VDicomDS::FindLastKey(_DICOMELEMENT *key, const char *type, unsigned int sibling) {
  return IsForeign(key) ? nullptr
                        : FindKeyFromEnd(RecordKeys(*this, m_tree, *m_pState), key, type,
                                         Forwards(sibling), Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::FindPrevKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key)
             ? nullptr
             : FindKeyLikeThis(RecordKeys(*this, m_tree, *m_pState), key, Backwards(sibling));
}
// A nonzero sibling limits the search to the key's own level; zero also finds records of its type
// on other levels of the tree.
_DICOMELEMENT *VDicomDS::FindNextKey(_DICOMELEMENT *key, unsigned int sibling) {
  return IsForeign(key)
             ? nullptr
             : FindKeyLikeThis(RecordKeys(*this, m_tree, *m_pState), key, Forwards(sibling));
}
