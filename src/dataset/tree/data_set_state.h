// What a data set keeps besides its element tree and files: the scratch storage, the lists
// that loading fills, and bookkeeping of the value storage.
#ifndef VTDIC_DATASET_TREE_DATA_SET_STATE_H
#define VTDIC_DATASET_TREE_DATA_SET_STATE_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vtdic/element.h>
#include <vtdic/tree.h>

#include "dataset/storage/scratch_storage.h"
#include "dataset/tree/sibling_lists.h"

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

namespace imaging {
struct ImagingState;
}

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
  // Where insertion places elements, and lookups of siblings by tag.
  vtdic::SiblingLists siblings;
  // Counts every change of the tree or of a value: indexes derived from them (the frames of
  // pixel data) stay valid while it stays the same.
  uint64_t changes = 0;
  // The segment the last position lookup found, where its value it starts, and the count of
  // changes it holds for: reading a value of many segments from front to back then finds each
  // next position from there instead of from the first segment.
  struct SegmentHint {
    const _DICOMELEMENT *element = nullptr;
    uint64_t changes = 0;
    uint32_t index = 0, start = 0;
  } segmentHint;
  // What the imaging operations keep with the data set, made on their first use.
  std::shared_ptr<vtdic::imaging::ImagingState> imaging;

  // The first element with the tag in the list below parent (the root level for null).
  _DICOMELEMENT *ChildWithTag(const VDicomTree &tree, const _DICOMELEMENT *parent, uint32_t tag);
  // Forgets everything recorded about an element that goes away.
  void Forget(const _DICOMELEMENT *element);
  void Clear();
};

#endif
