// VDicomDS: navigation, volatile elements, search and recorded element offsets.
#include <vtdic/dataset.h>

#include <algorithm>

#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"

using namespace vtdic;

namespace {

// Elements whose values the library derives from other information and rewrites itself: the
// image description, palettes, the transfer syntax and the directory offsets. Ascending.
constexpr uint32_t kVolatileTags[] = {
    VTDIC_TAG(0x0002, 0x0010), VTDIC_TAG(0x0004, 0x1200), VTDIC_TAG(0x0004, 0x1202),
    VTDIC_TAG(0x0004, 0x1400), VTDIC_TAG(0x0004, 0x1420), VTDIC_TAG(0x0028, 0x0002),
    VTDIC_TAG(0x0028, 0x0004), VTDIC_TAG(0x0028, 0x0006), VTDIC_TAG(0x0028, 0x0008),
    VTDIC_TAG(0x0028, 0x0010), VTDIC_TAG(0x0028, 0x0011), VTDIC_TAG(0x0028, 0x0030),
    VTDIC_TAG(0x0028, 0x0034), VTDIC_TAG(0x0028, 0x0100), VTDIC_TAG(0x0028, 0x0101),
    VTDIC_TAG(0x0028, 0x0102), VTDIC_TAG(0x0028, 0x0103), VTDIC_TAG(0x0028, 0x0106),
    VTDIC_TAG(0x0028, 0x0107), VTDIC_TAG(0x0028, 0x1101), VTDIC_TAG(0x0028, 0x1102),
    VTDIC_TAG(0x0028, 0x1103), VTDIC_TAG(0x0028, 0x1199), VTDIC_TAG(0x0028, 0x1201),
    VTDIC_TAG(0x0028, 0x1202), VTDIC_TAG(0x0028, 0x1203), VTDIC_TAG(0x0054, 0x0070),
    VTDIC_TAG(0x0054, 0x0080), VTDIC_TAG(0x0054, 0x0081)};

// Apart from items, the tag alone decides, so (0028,0010) counts as volatile inside a sequence
// item as well as at the root level.
bool IsVolatile(const _DICOMELEMENT *element) {
  // An item is volatile only as a fragment directly below pixel data. Items of sequences, and an
  // item without a parent, are not.
  if (element->tag == kTagItem)
    return element->link.parent && AsElement(element->link.parent)->tag == kTagPixelData;
  // The binary search needs kVolatileTags in ascending order; a tag added out of place could be
  // missed, or hide others.
  return std::binary_search(std::begin(kVolatileTags), std::end(kVolatileTags), element->tag);
}

} // namespace

// Tests the given element first, so one that isn't volatile comes back unchanged. Otherwise it
// steps in the given direction until an element qualifies or the tree runs out, which gives null.
// The direction must match the caller's own, or the skip would run back over elements already
// visited.
_DICOMELEMENT *VDicomDS::SkipVolatile(_DICOMELEMENT *element, unsigned int sameLevel,
                                      bool forwards) {
  while (element && IsVolatile(element))
    element = AsElement(forwards ? m_tree.GetNext(&element->link, sameLevel)
                                 : m_tree.GetPrev(&element->link, sameLevel));
  return element;
}

_DICOMELEMENT *VDicomDS::GetRootElement(_DICOMELEMENT *element) {
  if (!element || IsForeign(element))
    return nullptr;
  return AsElement(m_tree.GetRoot(&element->link));
}

_DICOMELEMENT *VDicomDS::GetParentElement(_DICOMELEMENT *element) {
  if (!element || IsForeign(element))
    return nullptr;
  return AsElement(element->link.parent);
}

_DICOMELEMENT *VDicomDS::GetChildElement(_DICOMELEMENT *element, unsigned int includeVolatile) {
  if (!element || IsForeign(element))
    return nullptr;
  _DICOMELEMENT *child = AsElement(element->link.firstChild);
  // The skip stays on one level, so it can't leave the children of element. If all of them are
  // volatile, the result is null.
  return includeVolatile ? child : SkipVolatile(child, 1, true);
}

_DICOMELEMENT *VDicomDS::GetFirstElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                         unsigned int includeVolatile) {
  if (IsForeign(element))
    return nullptr;
  // A null element is allowed here, unlike in GetNextElement and GetPrevElement, and is passed to
  // the tree as a null link.
  _DICOMELEMENT *first = AsElement(m_tree.GetFirst(element ? &element->link : nullptr, sameLevel));
  return includeVolatile ? first : SkipVolatile(first, sameLevel, true);
}

_DICOMELEMENT *VDicomDS::GetLastElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                        unsigned int includeVolatile) {
  if (IsForeign(element))
    return nullptr;
  _DICOMELEMENT *last = AsElement(m_tree.GetLast(element ? &element->link : nullptr, sameLevel));
  // Skips backwards from the end, which yields the last element that isn't volatile.
  return includeVolatile ? last : SkipVolatile(last, sameLevel, false);
}

_DICOMELEMENT *VDicomDS::GetPrevElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                        unsigned int includeVolatile) {
  if (!element || IsForeign(element))
    return nullptr;
  _DICOMELEMENT *prev = AsElement(m_tree.GetPrev(&element->link, sameLevel));
  return includeVolatile ? prev : SkipVolatile(prev, sameLevel, false);
}

_DICOMELEMENT *VDicomDS::GetNextElement(_DICOMELEMENT *element, unsigned int sameLevel,
                                        unsigned int includeVolatile) {
  if (!element || IsForeign(element))
    return nullptr;
  _DICOMELEMENT *next = AsElement(m_tree.GetNext(&element->link, sameLevel));
  return includeVolatile ? next : SkipVolatile(next, sameLevel, true);
}

uint32_t VDicomDS::GetLevelElement(_DICOMELEMENT *element) {
  if (!element || IsForeign(element))
    return 0;
  return m_tree.GetLevel(&element->link);
}

// Leaves the answer to the tree instead of calling IsForeign first; null counts as not existing.
unsigned int VDicomDS::ExistsElement(_DICOMELEMENT *element) {
  return element ? m_tree.Exists(&element->link) : 0;
}

// The two bad handles differ: null gives 0, while an element of another data set gives 1 and so is
// treated as volatile.
unsigned int VDicomDS::IsVolatileElement(_DICOMELEMENT *element) {
  if (!element)
    return 0;
  if (IsForeign(element))
    return 1;
  return IsVolatile(element) ? 1 : 0;
}

// The element serves only as a lookup key and is not dereferenced. The result 0 stands for null,
// for offsets that aren't enabled and for an element without a recorded offset alike.
uint32_t VDicomDS::GetElementOffset(_DICOMELEMENT *element) {
  if (!element || !(m_flags & VTDIC_DS_ELEMENT_OFFSETS))
    return 0;
  auto found = m_pState->elementOffsets.find(element);
  return found == m_pState->elementOffsets.end() ? 0 : found->second;
}

uint32_t VDicomDS::GetFileLengthElement(_DICOMELEMENT *element) {
  if (!element || IsForeign(element))
    return 0;
  // The element's own length is the starting value, and it is what the caller gets when the lookup
  // leaves it untouched.
  uint32_t length = element->length;
  m_pState->fileLengths.Find(element, &length);
  return length;
}

_DICOMELEMENT *VDicomDS::FindFirstElement(_DICOMELEMENT *element, uint32_t tag,
                                          unsigned int sameLevel) {
  if (IsForeign(element))
    return nullptr;
  // On one level the search covers the whole list element belongs to, not just what follows it,
  // and goes through ChildWithTag. A null element means the root level. Without sameLevel the tree
  // is walked node by node, comparing tags.
  if (sameLevel)
    return m_pState->ChildWithTag(m_tree, element ? AsElement(element->link.parent) : nullptr, tag);
  _DICOMLINK *walk = m_tree.GetFirst(element ? &element->link : nullptr, sameLevel);
  while (walk && AsElement(walk)->tag != tag)
    walk = m_tree.GetNext(walk, sameLevel);
  return AsElement(walk);
}

_DICOMELEMENT *VDicomDS::FindLastElement(_DICOMELEMENT *element, uint32_t tag,
                                         unsigned int sameLevel) {
  if (IsForeign(element))
    return nullptr;
  // Walks from the far end towards the front, so the first match met is the last one in tree
  // order.
  _DICOMLINK *walk = m_tree.GetLast(element ? &element->link : nullptr, sameLevel);
  while (walk && AsElement(walk)->tag != tag)
    walk = m_tree.GetPrev(walk, sameLevel);
  return AsElement(walk);
}

_DICOMELEMENT *VDicomDS::FindNextElement(_DICOMELEMENT *element, unsigned int sameLevel) {
  if (!element || IsForeign(element))
    return nullptr;
  // Starts behind element, so it never finds itself. The tag looked for is element's own, and null
  // means that no later element carries it.
  _DICOMLINK *walk = m_tree.GetNext(&element->link, sameLevel);
  while (walk && AsElement(walk)->tag != element->tag)
    walk = m_tree.GetNext(walk, sameLevel);
  return AsElement(walk);
}

_DICOMELEMENT *VDicomDS::FindPrevElement(_DICOMELEMENT *element, unsigned int sameLevel) {
  if (!element || IsForeign(element))
    return nullptr;
  // The mirror image of FindNextElement: starts before element and returns the nearest earlier one
  // with the same tag.
  _DICOMLINK *walk = m_tree.GetPrev(&element->link, sameLevel);
  while (walk && AsElement(walk)->tag != element->tag)
    walk = m_tree.GetPrev(walk, sameLevel);
  return AsElement(walk);
}
