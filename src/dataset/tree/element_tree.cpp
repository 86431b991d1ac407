// VDicomDS: insertion and deletion of elements.
#include <vtdic/dataset.h>

#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"
#include "dataset/values/parsed_buffer.h"
#include "dataset/storage/segments.h"

using namespace vtdic;

namespace {

// Group lengths are computed by writers; delimitation items and trailing padding are encoding.
bool IsRefusedTag(uint32_t tag) {
  return TagElement(tag) == 0 || tag == kTagItemDelimitation || tag == kTagSequenceDelimitation ||
         tag == kTagTrailingPadding;
}

} // namespace

// Adds a new element below reference when child is set, otherwise among reference's siblings; a
// null reference means the root level. An ordinary element is placed by its tag, so position
// matters only for items. Null is returned while the data set is busy and for a foreign reference,
// a refused tag or a duplicate.
_DICOMELEMENT *VDicomDS::InsertElement(_DICOMELEMENT *reference, unsigned int child, uint32_t tag,
                                       uint16_t vr, unsigned int sequence, uint32_t position) {
  if (m_busy || IsForeign(reference))
    return nullptr;
  // A missing or UN VR gives way to the dictionary's entry. A tag without an entry keeps the VR
  // that was passed.
  if (vr == 0 || vr == kVrUN)
    if (const _DICOMTAG *entry = VDicomTag::Find(tag))
      vr = entry->vr;
  if (IsRefusedTag(tag))
    return nullptr;
  _DICOMELEMENT *parent = nullptr;
  if (reference)
    parent = child ? reference : AsElement(reference->link.parent);
  return LinkNewElement(parent, tag, vr, vr == kVrSQ || sequence, position);
}

_DICOMELEMENT *VDicomDS::LinkNewElement(_DICOMELEMENT *parent, uint32_t tag, uint16_t vr,
                                        bool sequence, uint32_t position) {
  ++m_pState->changes;
  _DICOMLINK *first = parent ? parent->link.firstChild : m_tree.GetFirst(nullptr, 1);
  _DICOMLINK *last = parent ? parent->link.lastChild : m_tree.GetLast(nullptr, 1);

  // The new node goes after `anchor`, or before it when `before` is set.
  _DICOMLINK *anchor = last;
  bool before = false;
  if (first) {
    if (parent && parent->length != VTDIC_UNDEFINED_LENGTH)
      return nullptr;
    if (tag == kTagItem) {
      if (position != VTDIC_APPEND) {
        _DICOMLINK *walk = first;
        // Counts position from zero: among three items, 1 puts the new one before the second,
        // while 5 runs off the end, leaves walk null and so appends.
        for (uint32_t step = 0; walk && step < position; ++step)
          walk = walk->next;
        if (walk) {
          anchor = walk;
          before = true;
        }
      }
    } else {
      const Placement placement =
          m_pState->siblings.Place(parent ? &parent->link : nullptr, first, last, tag);
      if (placement.duplicate)
        return nullptr;
      if (placement.before) {
        anchor = placement.before;
        before = true;
      }
    }
  }

  _DICOMLINK *node;
  if (!first)
    node = m_tree.Insert(parent ? &parent->link : nullptr, sizeof(_DICOMELEMENT), kTreeLastChild);
  else
    node = m_tree.Insert(anchor, sizeof(_DICOMELEMENT), before ? kTreeBefore : kTreeAfter);
  if (!node)
    return nullptr;
  _DICOMELEMENT *element = AsElement(node);
  // A node whose segments can't be set up is removed before Linked hears of it, so the sibling
  // index never holds a pointer to it.
  if (!InitSegments(element, m_pState->scratch.File())) {
    m_tree.Delete(node);
    return nullptr;
  }
  element->tag = tag;
  element->vr = vr;
  element->length = sequence ? VTDIC_UNDEFINED_LENGTH : 0;
  element->valueCount = kValueCountUnknown;
  // Comes after the tag is stored, because Linked reads the node's tag to decide how to record it.
  m_pState->siblings.Linked(node);
  return element;
}

_DICOMELEMENT *VDicomDS::DeleteElement(_DICOMELEMENT *element) {
  if (m_busy || !element || IsForeign(element))
    return nullptr;
  _DICOMLINK *link = &element->link;
  // Chosen before the deletion, while the links can still be read: next sibling, else previous,
  // else parent. Deleting the sole root element gives null.
  _DICOMLINK *result = link->next ? link->next : link->prev ? link->prev : link->parent;
  DeleteSubtree(element);
  return AsElement(result);
}

// Children first, without recursion: damaged input can nest sequences very deeply.
void VDicomDS::DeleteSubtree(_DICOMELEMENT *element) {
  _DICOMLINK *node = &element->link;
  for (;;) {
    while (node->firstChild)
      node = node->firstChild;
    // The parent and the end test are read before the node is deleted. The next round then
    // descends from that parent into its remaining children, and the loop ends once the starting
    // element itself is gone.
    _DICOMLINK *parent = node->parent;
    const bool done = node == &element->link;
    _DICOMELEMENT *leaf = AsElement(node);
    m_pState->Forget(leaf);
    FreeParsed(leaf->values);
    FreeSegments(leaf);
    m_tree.Delete(node);
    if (done)
      return;
    node = parent;
  }
}
