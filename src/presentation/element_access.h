// The element steps the presentation state operations are made of: children by tag, items of
// sequences, strings and floats, and a guard that takes back what a failed operation inserted.
#ifndef VTDIC_PRESENTATION_ELEMENT_ACCESS_H
#define VTDIC_PRESENTATION_ELEMENT_ACCESS_H

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::presentation {

constexpr uint32_t kItemTag = 0xFFFEE000;

// The first element with the tag at the root level, or among the children of parent (null
// for a null parent).
_DICOMELEMENT *RootElement(VDicomDS &ds, uint32_t tag);
_DICOMELEMENT *ChildWithTag(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag);
// The items of a sequence, in order; null past the last.
_DICOMELEMENT *FirstItem(VDicomDS &ds, _DICOMELEMENT *sequence);
_DICOMELEMENT *NextItem(VDicomDS &ds, _DICOMELEMENT *item);
_DICOMELEMENT *ItemAt(VDicomDS &ds, _DICOMELEMENT *sequence, unsigned int index);
unsigned int ItemCount(VDicomDS &ds, _DICOMELEMENT *sequence);
// The index-th item of the sequence with the tag in parent.
_DICOMELEMENT *ChildItem(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t sequenceTag,
                         unsigned int index);
// Deletes every item of the sequence; the sequence stays.
void DeleteItems(VDicomDS &ds, _DICOMELEMENT *sequence);
bool HasChildren(VDicomDS &ds, _DICOMELEMENT *element);

// The first string of the value, or null when it has none.
char *FirstString(VDicomDS &ds, _DICOMELEMENT *element);
char *ChildString(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag);
// count values when the element holds at least that many, else null.
float *FloatsIfPresent(VDicomDS &ds, _DICOMELEMENT *element, uint32_t count);
bool Equals(const char *text, const char *other);

// The typed setters, followed by dropping the element's parsed values: the getters keep what
// they parsed until FreeValue, and these operations read back what they write. False for a
// null element or a refused value.
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const char *text);
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const int16_t *values, uint32_t count);
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const int32_t *values, uint32_t count);
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const float *values, uint32_t count);
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const _VALUEDATE *date);
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const _VALUETIME *time);

// Elements an operation inserts, deleted again (last first), and the values of the elements it
// found to write into, put back, unless the operation commits: a refused change leaves the data
// set as it was. Only the outermost new element of each change needs recording.
class InsertionGuard {
public:
  explicit InsertionGuard(VDicomDS &ds) : ds_(ds) {}
  ~InsertionGuard();
  InsertionGuard(const InsertionGuard &) = delete;
  InsertionGuard &operator=(const InsertionGuard &) = delete;

  // The child with the tag in parent (the root level when null), inserted (and recorded) when
  // absent, its value kept when present; null when refused.
  _DICOMELEMENT *FindOrInsert(_DICOMELEMENT *parent, uint32_t tag);
  // A new element: a child of parent with the tag, or a new item of parent at position.
  _DICOMELEMENT *Insert(_DICOMELEMENT *parent, uint32_t tag);
  _DICOMELEMENT *InsertItem(_DICOMELEMENT *sequence, uint32_t position);
  // An element the operation inserted by other means.
  _DICOMELEMENT *Adopt(_DICOMELEMENT *element) { return Record(element); }
  void Commit() {
    added_.clear();
    kept_.clear();
    keptElements_.clear();
  }

private:
  struct KeptValue {
    _DICOMELEMENT *element;
    std::vector<uint8_t> bytes;
  };
  _DICOMELEMENT *Record(_DICOMELEMENT *element);
  void Keep(_DICOMELEMENT *element);
  VDicomDS &ds_;
  std::vector<_DICOMELEMENT *> added_;
  std::vector<KeptValue> kept_;
  std::unordered_set<const _DICOMELEMENT *> keptElements_; // each value is kept once
};

// Appends an image item to a Referenced Image Sequence: (0008,1150) always (empty without a
// SOP class), (0008,1155), and (0008,1160) when frame numbers are given. 0, 2 when an element
// cannot be inserted, 70 when a value cannot be set.
uint16_t AppendImageItem(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *images,
                         const std::string &sopClass, const std::string &sopInstance,
                         const int32_t *frames, uint32_t frameCount);

} // namespace vtdic::presentation

#endif
