// What a data set keeps besides its element tree and files: the scratch storage, the lists
// that loading fills, and bookkeeping of the value storage.
#ifndef VTDIC_DATASET_TREE_DATA_SET_STATE_H
#define VTDIC_DATASET_TREE_DATA_SET_STATE_H

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vtdic/element.h>

#include "dataset/storage/scratch_storage.h"

namespace vtdic {

// Elements read with an odd length, to be repaired after loading.
struct BadElement {
  _DICOMELEMENT *element;
  bool needsFix;
};

class BadElementList {
public:
  static constexpr uint32_t kCapacity = 50;

  bool IsFull() const { return m_count == kCapacity; }
  uint32_t Count() const { return m_count; }
  const BadElement &operator[](uint32_t index) const { return m_entries[index]; }
  bool Add(_DICOMELEMENT *element, bool needsFix);
  void Remove(const _DICOMELEMENT *element);
  void Clear() { m_count = 0; }

private:
  BadElement m_entries[kCapacity] = {};
  uint32_t m_count = 0;
};

// The defined lengths that sequences and items had in the input of the last load. A load adds
// them in reading order and sorts them once it ends; every element that goes away is marked
// gone, so that a later element at the same address finds nothing.
class FileLengths {
public:
  // False when memory ran out.
  bool Add(const _DICOMELEMENT *element, uint32_t length);
  void Sort();
  // The length recorded for the element, or false.
  bool Find(const _DICOMELEMENT *element, uint32_t *length) const;
  void Forget(const _DICOMELEMENT *element);
  void Clear();

private:
  struct Entry {
    const _DICOMELEMENT *element;
    uint32_t length;
    bool gone;
  };
  Entry *Locate(const _DICOMELEMENT *element) const;

  std::vector<Entry> m_entries;
  bool m_sorted = true;
};

} // namespace vtdic

struct VDicomDSState {
  explicit VDicomDSState(const char *temporaryPath) : scratch(temporaryPath) {}

  vtdic::ScratchStorage scratch;
  vtdic::BadElementList badElements;
  // Header offsets recorded by the last load, by element.
  std::unordered_map<const _DICOMELEMENT *, uint32_t> elementOffsets;
  vtdic::FileLengths fileLengths;
  // Elements whose last value byte is a fill byte added by the storage, not a value byte.
  std::unordered_set<const _DICOMELEMENT *> filledValues;
  // Set once a list holds items beside other elements: only then can a list be out of tag
  // order, and insertion can no longer append by comparing with the last element alone.
  bool mixedLists = false;

  // Forgets everything recorded about an element that goes away.
  void Forget(const _DICOMELEMENT *element);
  void Clear();
};

#endif
