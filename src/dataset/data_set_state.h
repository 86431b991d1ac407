// What a data set keeps besides its element tree and files: the scratch storage, the lists
// that loading fills, and bookkeeping of the value storage.
#ifndef VTDIC_DATASET_DATA_SET_STATE_H
#define VTDIC_DATASET_DATA_SET_STATE_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <vtdic/element.h>

#include "dataset/scratch_storage.h"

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
  // Elements whose last value byte is a fill byte added by the storage, not a value byte.
  std::unordered_set<const _DICOMELEMENT *> filledValues;
  // Set once a list holds items beside other elements: only then can a list be out of tag
  // order, and insertion can no longer append by comparing with the last element alone.
  bool mixedLists = false;
  // Counts every change of the tree or of a value: indexes derived from them (the frames of
  // pixel data) stay valid while it stays the same.
  uint64_t changes = 0;
  // What the imaging operations keep with the data set, made on their first use.
  std::shared_ptr<vtdic::imaging::ImagingState> imaging;

  // Forgets everything recorded about an element that goes away.
  void Forget(const _DICOMELEMENT *element);
  void Clear();
};

#endif
