// VDicomDS: walking directory records along their links, and finding records by type.
#include <vtdic/dataset.h>

#include <cstring>

#include "dataset/iod/key_chains.h"

using namespace vtdic;

namespace {

KeyStep Forwards(unsigned int sibling) { return sibling ? KeyStep::kNext : KeyStep::kWalkNext; }
KeyStep Backwards(unsigned int sibling) { return sibling ? KeyStep::kPrev : KeyStep::kWalkPrev; }

} // namespace

// One step from a key; null for a null key.
_DICOMELEMENT *VDicomDS::StepKey(_DICOMELEMENT *key, KeyStep step) {
  if (!key || IsForeign(key))
    return nullptr;
  return TakeKeys().Step(GetItemKey(key), step);
}

// As far as repeated steps go from a key; a null key starts at the first top-level record.
_DICOMELEMENT *VDicomDS::EndKey(_DICOMELEMENT *key, KeyStep step) {
  if (IsForeign(key))
    return nullptr;
  const KeyChains keys = TakeKeys();
  return keys.End(key ? GetItemKey(key) : keys.Top(), step);
}

// The first record of the type from `from` on, `from` included.
_DICOMELEMENT *VDicomDS::FindKeyOfType(const KeyChains &keys, _DICOMELEMENT *from, const char *type,
                                       KeyStep step) {
  if (!type)
    return nullptr;
  for (_DICOMELEMENT *record = from; record; record = keys.Step(record, step)) {
    const char *recordType = RecordType(record);
    if (recordType && std::strcmp(recordType, type) == 0)
      return record;
  }
  return nullptr;
}

// FindFirstKey and FindLastKey: from the end that `start` reaches, back the other way.
_DICOMELEMENT *VDicomDS::FindKeyFromEnd(_DICOMELEMENT *key, const char *type, KeyStep start,
                                        KeyStep search) {
  if (IsForeign(key))
    return nullptr;
  const KeyChains keys = TakeKeys();
  return FindKeyOfType(keys, keys.End(key ? GetItemKey(key) : keys.Top(), start), type, search);
}

// FindPrevKey and FindNextKey: the key's own type, the key itself not tested.
_DICOMELEMENT *VDicomDS::FindKeyLikeThis(_DICOMELEMENT *key, KeyStep step) {
  if (!key || IsForeign(key))
    return nullptr;
  const KeyChains keys = TakeKeys();
  _DICOMELEMENT *record = GetItemKey(key);
  return FindKeyOfType(keys, keys.Step(record, step), RecordType(record), step);
}

_DICOMELEMENT *VDicomDS::GetRootKey(_DICOMELEMENT *key) {
  return key ? EndKey(key, KeyStep::kParent) : nullptr;
}
_DICOMELEMENT *VDicomDS::GetParentKey(_DICOMELEMENT *key) { return StepKey(key, KeyStep::kParent); }
_DICOMELEMENT *VDicomDS::GetChildKey(_DICOMELEMENT *key) { return StepKey(key, KeyStep::kChild); }
_DICOMELEMENT *VDicomDS::GetFirstKey(_DICOMELEMENT *key, unsigned int sibling) {
  return EndKey(key, Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::GetLastKey(_DICOMELEMENT *key, unsigned int sibling) {
  return EndKey(key, Forwards(sibling));
}
_DICOMELEMENT *VDicomDS::GetPrevKey(_DICOMELEMENT *key, unsigned int sibling) {
  return StepKey(key, Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::GetNextKey(_DICOMELEMENT *key, unsigned int sibling) {
  return StepKey(key, Forwards(sibling));
}
_DICOMELEMENT *VDicomDS::FindFirstKey(_DICOMELEMENT *key, const char *type, unsigned int sibling) {
  return FindKeyFromEnd(key, type, Backwards(sibling), Forwards(sibling));
}
_DICOMELEMENT *VDicomDS::FindLastKey(_DICOMELEMENT *key, const char *type, unsigned int sibling) {
  return FindKeyFromEnd(key, type, Forwards(sibling), Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::FindPrevKey(_DICOMELEMENT *key, unsigned int sibling) {
  return FindKeyLikeThis(key, Backwards(sibling));
}
_DICOMELEMENT *VDicomDS::FindNextKey(_DICOMELEMENT *key, unsigned int sibling) {
  return FindKeyLikeThis(key, Forwards(sibling));
}
