// Element steps shared by the presentation state operations.
#include "presentation/element_access.h"

#include <cstring>

#include "presentation/tags.h"

namespace vtdic::presentation {
namespace {

// Only sequences and items hold elements. InsertElement refuses children of a valued element
// once it has some, but not its first one; asking here keeps a value from gaining children.
bool HoldsElements(const _DICOMELEMENT *parent) {
  // A null parent stands for the root level and passes. Any defined length, zero included, marks
  // an element that may not gain children.
  return !parent || parent->length == VTDIC_UNDEFINED_LENGTH;
}

} // namespace

_DICOMELEMENT *RootElement(VDicomDS &ds, uint32_t tag) {
  return ds.FindFirstElement(nullptr, tag, 1);
}

_DICOMELEMENT *ChildWithTag(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  // The search starts from the parent's first child. Without one it must stop here: handing a null
  // start to FindFirstElement would search the root level instead, as RootElement does.
  _DICOMELEMENT *first = parent ? ds.GetChildElement(parent, 1) : nullptr;
  return first ? ds.FindFirstElement(first, tag, 1) : nullptr;
}

_DICOMELEMENT *FirstItem(VDicomDS &ds, _DICOMELEMENT *sequence) {
  _DICOMELEMENT *first = sequence ? ds.GetChildElement(sequence, 1) : nullptr;
  // The first child need not be an item; NextItem then moves on to the first sibling that is one,
  // or to null.
  return first && first->tag != kItemTag ? NextItem(ds, first) : first;
}

_DICOMELEMENT *NextItem(VDicomDS &ds, _DICOMELEMENT *item) {
  _DICOMELEMENT *next = item ? ds.GetNextElement(item, 1, 1) : nullptr;
  // Siblings with other tags are stepped over, so callers that walk with FirstItem and NextItem
  // see items only.
  while (next && next->tag != kItemTag)
    next = ds.GetNextElement(next, 1, 1);
  return next;
}

_DICOMELEMENT *ItemAt(VDicomDS &ds, _DICOMELEMENT *sequence, unsigned int index) {
  _DICOMELEMENT *item = FirstItem(ds, sequence);
  // The index is zero-based and counts down while the walk advances: for index 2 the loop takes
  // two steps and ends on the third item. If the items run out first, item is null and that is the
  // result.
  for (; item && index; --index)
    item = NextItem(ds, item);
  return item;
}

unsigned int ItemCount(VDicomDS &ds, _DICOMELEMENT *sequence) {
  unsigned int count = 0;
  // Walks the whole sequence on each call, so the cost grows with the number of items. A null
  // sequence counts as 0.
  for (_DICOMELEMENT *item = FirstItem(ds, sequence); item; item = NextItem(ds, item))
    ++count;
  return count;
}

_DICOMELEMENT *ChildItem(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t sequenceTag,
                         unsigned int index) {
  _DICOMELEMENT *sequence = ChildWithTag(ds, parent, sequenceTag);
  return sequence ? ItemAt(ds, sequence, index) : nullptr;
}

void DeleteItems(VDicomDS &ds, _DICOMELEMENT *sequence) {
  // Fetches the first item afresh each time, because a deleted item can no longer lead to its
  // successor.
  while (_DICOMELEMENT *item = FirstItem(ds, sequence))
    ds.DeleteElement(item);
}

bool HasChildren(VDicomDS &ds, _DICOMELEMENT *element) {
  return element && ds.GetChildElement(element, 1) != nullptr;
}

char *FirstString(VDicomDS &ds, _DICOMELEMENT *element) {
  // Empty elements, sequences and items have no string to parse, so they are turned away before
  // the getter is called.
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return nullptr;
  // The pointer refers to the element's parsed values. Writing to the same element through Write
  // drops those values, so copy the text first if it must outlast a change.
  return ds.GetStringValue(element, 0, 1);
}

char *ChildString(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  return FirstString(ds, ChildWithTag(ds, parent, tag));
}

float *FloatsIfPresent(VDicomDS &ds, _DICOMELEMENT *element, uint32_t count) {
  // An element holding more than count values still qualifies, and the caller gets the first count
  // of them. With count 2, three stored floats pass and one gives null.
  if (!element || ds.GetCountValue(element) < count)
    return nullptr;
  return ds.GetFloatValue(element, 0, count);
}

bool Equals(const char *text, const char *other) {
  // Null equals nothing, not even another null, so an absent element never matches. The comparison
  // is exact, including letter case.
  return text && other && std::strcmp(text, other) == 0;
}

namespace {

// The setter has already run when this is entered, since its result arrives as the argument. A
// refused value therefore leaves the parsed values alone, and an accepted one drops them so that
// the next getter parses the new value.
bool Stored(VDicomDS &ds, _DICOMELEMENT *element, unsigned int stored) {
  if (!stored)
    return false;
  ds.FreeValue(element);
  return true;
}

} // namespace

bool Write(VDicomDS &ds, _DICOMELEMENT *element, const char *text) {
  // The null test comes first, so neither the setter nor FreeValue is reached without an element.
  // The other overloads follow the same pattern.
  return element && Stored(ds, element, ds.SetStringValue(element, text, 1));
}
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const int16_t *values, uint32_t count) {
  return element && Stored(ds, element, ds.SetShortValue(element, values, count));
}
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const int32_t *values, uint32_t count) {
  return element && Stored(ds, element, ds.SetLongValue(element, values, count));
}
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const float *values, uint32_t count) {
  return element && Stored(ds, element, ds.SetFloatValue(element, values, count));
}
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const _VALUEDATE *date) {
  return element && Stored(ds, element, ds.SetDateValue(element, date, 1));
}
bool Write(VDicomDS &ds, _DICOMELEMENT *element, const _VALUETIME *time) {
  return element && Stored(ds, element, ds.SetTimeValue(element, time, 1));
}

InsertionGuard::~InsertionGuard() {
  // Values go back before any element is deleted, because a kept element may lie inside an added
  // one and would be gone after the deletion. After Commit both lists are empty and the destructor
  // does nothing.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
    if (ds_.SetBinaryValue(it->element, it->bytes.data(), static_cast<uint32_t>(it->bytes.size())))
      ds_.FreeValue(it->element);
  // Children are recorded after the parents they were inserted into. Going backwards deletes them
  // first, so no recorded pointer refers into a parent that has already been removed.
  for (auto it = added_.rbegin(); it != added_.rend(); ++it)
    ds_.DeleteElement(*it);
}

// Sequences and items hold no value to keep; a value that cannot be read cannot be put back.
void InsertionGuard::Keep(_DICOMELEMENT *element) {
  if (element->length == VTDIC_UNDEFINED_LENGTH)
    return;
  // The first copy holds the value from before the operation. A later one would only capture what
  // the operation itself wrote.
  if (keptElements_.count(element))
    return;
  // The value is kept as raw bytes, so one restore path serves strings, numbers and dates alike.
  // An empty element is kept with no bytes and needs no read.
  std::vector<uint8_t> bytes(element->length);
  if (element->length && !ds_.GetBinaryValue(element, bytes.data(), element->length))
    return;
  kept_.push_back({element, std::move(bytes)});
  keptElements_.insert(element);
}

_DICOMELEMENT *InsertionGuard::Record(_DICOMELEMENT *element) {
  // A refused insertion is not recorded but passed on as null, which lets callers chain insertions
  // and test the result once.
  if (element)
    added_.push_back(element);
  return element;
}

_DICOMELEMENT *InsertionGuard::FindOrInsert(_DICOMELEMENT *parent, uint32_t tag) {
  // The root level needs its own lookup, since ChildWithTag answers null for a null parent.
  if (_DICOMELEMENT *found = parent ? ChildWithTag(ds_, parent, tag) : RootElement(ds_, tag)) {
    // The caller is about to write into this element, so its value is saved now, while it is still
    // the old one.
    Keep(found);
    return found;
  }
  return Insert(parent, tag);
}

_DICOMELEMENT *InsertionGuard::Insert(_DICOMELEMENT *parent, uint32_t tag) {
  if (!HoldsElements(parent))
    return nullptr;
  return Record(ds_.InsertElement(parent, parent ? 1 : 0, tag, 0, 0, 0));
}

_DICOMELEMENT *InsertionGuard::InsertItem(_DICOMELEMENT *sequence, uint32_t position) {
  // HoldsElements accepts null as the root level, but an item needs a sequence around it, so null
  // is refused separately.
  if (!sequence || !HoldsElements(sequence))
    return nullptr;
  return Record(ds_.InsertElement(sequence, 1, kItemTag, 0, 1, position));
}

uint16_t AppendImageItem(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *images,
                         const std::string &sopClass, const std::string &sopInstance,
                         const int32_t *frames, uint32_t frameCount) {
  // A frame pointer with a count of 0, or a count without a pointer, means no frame numbers, and
  // no element is inserted for them.
  const bool withFrames = frames && frameCount;
  // All elements are inserted before any value is set, which keeps the two failure codes apart: a
  // refused insertion and a refused value.
  _DICOMELEMENT *image = images ? guard.InsertItem(images, VTDIC_APPEND) : nullptr;
  _DICOMELEMENT *classElement = image ? guard.Insert(image, kReferencedSopClassUid) : nullptr;
  _DICOMELEMENT *instance = image ? guard.Insert(image, kReferencedSopInstanceUid) : nullptr;
  _DICOMELEMENT *numbers = image && withFrames ? guard.Insert(image, kReferencedFrameNumber) : nullptr;
  // A null numbers element is a failure only when frames were asked for. Nothing is undone here;
  // the guard belongs to the caller, who must commit it on success or let it roll back.
  if (!classElement || !instance || (withFrames && !numbers))
    return VTDIC_ERR_MEMORY;
  // An empty UID skips its write and leaves the element in place without a value.
  const bool written = (sopClass.empty() || Write(ds, classElement, sopClass.c_str())) &&
                       (sopInstance.empty() || Write(ds, instance, sopInstance.c_str())) &&
                       (!withFrames || Write(ds, numbers, frames, frameCount));
  return written ? VTDIC_OK : VTDIC_ERR_PRESENTATION;
}

} // namespace vtdic::presentation
