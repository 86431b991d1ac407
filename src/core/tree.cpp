/*
 * Maintains an ordered tree of linked nodes, where each node knows its parent, its neighbours and
 * its first and last child, and m_pFirst and m_pLast end the top-level list. Both classes share
 * the link handling in InsertWith and DeleteWith and differ only in the allocator passed in. With
 * sameLevel set, the walking methods stay within one sibling list; without it they go through the
 * whole tree, parents before children. Counting, indexing and checking are all built on GetFirst
 * and GetNext.
 */
#include <vtdic/tree.h>

#include <vtr/kernel.h>

#include "core/allocator.h"

namespace {

// The two allocator pairs must not be mixed: a node has to be deleted through the class that
// inserted it, or its block goes to the wrong release function.
void *AllocateValueNode(uint32_t size) { return vtdic::ValueAlloc(1, size); }
void ReleaseValueNode(void *block) { vtdic::ValueFree(block); }
void *AllocateKernelNode(uint32_t size) { return VtrAlloc1(1, size); }
void ReleaseKernelNode(void *block) { VtrFree1(block); }

} // namespace

_DICOMLINK *VDicomTree::Insert(_DICOMLINK *reference, uint32_t size, uint16_t position) {
  return InsertWith(AllocateValueNode, reference, size, position);
}

void VDicomTree::Delete(_DICOMLINK *node) { DeleteWith(ReleaseValueNode, node); }

_DICOMLINK *VDicomTreeEx::Insert(_DICOMLINK *reference, uint32_t size, uint16_t position) {
  return InsertWith(AllocateKernelNode, reference, size, position);
}

void VDicomTreeEx::Delete(_DICOMLINK *node) { DeleteWith(ReleaseKernelNode, node); }

_DICOMLINK *VDicomTree::InsertWith(AllocateFn allocate, _DICOMLINK *reference, uint32_t size,
                                   uint16_t position) {
  // The size covers the whole node, links included, so a caller can keep its own data behind the
  // _DICOMLINK part.
  if (size < sizeof(_DICOMLINK) || position > kTreeBefore)
    return nullptr;
  // Positions 4 and 5 without a reference only make sense for an empty tree; on a filled one
  // they would re-point the root and lose the existing nodes.
  if (!reference && (position == kTreeAfter || position == kTreeBefore) && m_pFirst)
    return nullptr;

  // The switch only works out the three neighbours. A null prev later means the node becomes first
  // in its list, a null next that it becomes last; inserting before B in the list A, B gives prev
  // A and next B.
  _DICOMLINK *parent = nullptr;
  _DICOMLINK *prev = nullptr;
  _DICOMLINK *next = nullptr;
  switch (position) {
  case kTreeFirstChild:
    parent = reference;
    next = reference ? reference->firstChild : m_pFirst;
    break;
  case kTreeLastChild:
    parent = reference;
    prev = reference ? reference->lastChild : m_pLast;
    break;
  case kTreeFirstInList:
    parent = reference ? reference->parent : nullptr;
    next = parent ? parent->firstChild : m_pFirst;
    break;
  case kTreeLastInList:
    parent = reference ? reference->parent : nullptr;
    prev = parent ? parent->lastChild : m_pLast;
    break;
  case kTreeAfter:
    if (reference) {
      parent = reference->parent;
      prev = reference;
      next = reference->next;
    }
    break;
  case kTreeBefore:
    if (reference) {
      parent = reference->parent;
      prev = reference->prev;
      next = reference;
    }
    break;
  }

  // Allocation comes before any existing link is changed, so a failure leaves the tree as it was.
  auto *node = static_cast<_DICOMLINK *>(allocate(size));
  if (!node)
    return nullptr;
  // Only these three links are set here; the walks rely on firstChild and lastChild being null in
  // the fresh block.
  node->parent = parent;
  node->prev = prev;
  node->next = next;
  if (prev)
    prev->next = node;
  else if (parent)
    parent->firstChild = node;
  else
    m_pFirst = node;
  if (next)
    next->prev = node;
  else if (parent)
    parent->lastChild = node;
  else
    m_pLast = node;
  return node;
}

void VDicomTree::DeleteWith(ReleaseFn release, _DICOMLINK *node) {
  // A node with children is refused without notice, since releasing it would cut its subtree off;
  // callers delete from the leaves upwards.
  if (!node || node->firstChild)
    return;
  // Where a neighbour is absent, the node was at an end of its list, so the parent's end pointer,
  // or the tree's for a top-level node, moves instead.
  if (node->next)
    node->next->prev = node->prev;
  else if (node->parent)
    node->parent->lastChild = node->prev;
  else
    m_pLast = node->prev;
  if (node->prev)
    node->prev->next = node->next;
  else if (node->parent)
    node->parent->firstChild = node->next;
  else
    m_pFirst = node->next;
  release(node);
}

_DICOMLINK *VDicomTree::GetRoot(_DICOMLINK *node) const {
  while (node && node->parent)
    node = node->parent;
  return node;
}

_DICOMLINK *VDicomTree::GetParent(_DICOMLINK *node) const { return node ? node->parent : nullptr; }

_DICOMLINK *VDicomTree::GetChild(_DICOMLINK *node) const {
  return node ? node->firstChild : nullptr;
}

// A null or top-level node has no parent to ask, so the top-level list is used even with sameLevel
// set.
_DICOMLINK *VDicomTree::GetFirst(_DICOMLINK *node, unsigned int sameLevel) const {
  if (sameLevel && node && node->parent)
    return node->parent->firstChild;
  return m_pFirst;
}

_DICOMLINK *VDicomTree::GetLast(_DICOMLINK *node, unsigned int sameLevel) const {
  if (sameLevel)
    return node && node->parent ? node->parent->lastChild : m_pLast;
  // The last node in tree order is found by following last children down from the last top-level
  // node.
  _DICOMLINK *last = m_pLast;
  while (last && last->lastChild)
    last = last->lastChild;
  return last;
}

// Exact reverse of GetNext. For A with children B and C, followed by D, the node before D is C,
// the deepest last descendant of A, and the node before B is its parent A.
_DICOMLINK *VDicomTree::GetPrev(_DICOMLINK *node, unsigned int sameLevel) const {
  if (!node)
    return nullptr;
  if (sameLevel)
    return node->prev;
  if (!node->prev)
    return node->parent;
  _DICOMLINK *deepest = node->prev;
  while (deepest->lastChild)
    deepest = deepest->lastChild;
  return deepest;
}

_DICOMLINK *VDicomTree::GetNext(_DICOMLINK *node, unsigned int sameLevel) const {
  if (!node)
    return nullptr;
  if (sameLevel)
    return node->next;
  if (node->firstChild)
    return node->firstChild;
  // With no child to enter, climbs until some ancestor has a next sibling. In the tree A(B, C), D,
  // the step from C goes up to A and on to D; from D it runs out of parents and gives null.
  for (; node; node = node->parent)
    if (node->next)
      return node->next;
  return nullptr;
}

uint32_t VDicomTree::GetLevel(_DICOMLINK *node) const {
  uint32_t level = 0;
  for (; node && node->parent; node = node->parent)
    ++level;
  return level;
}

// Without sameLevel the count covers the whole tree, not the subtree of node, because GetFirst
// then ignores node.
uint32_t VDicomTree::GetCount(_DICOMLINK *node, unsigned int sameLevel) const {
  uint32_t count = 0;
  for (_DICOMLINK *walk = GetFirst(node, sameLevel); walk; walk = GetNext(walk, sameLevel))
    ++count;
  return count;
}

// The index counts from 0, and one past the end gives null.
_DICOMLINK *VDicomTree::FindIndex(_DICOMLINK *node, unsigned int sameLevel,
                                  uint32_t index) const {
  _DICOMLINK *walk = GetFirst(node, sameLevel);
  for (; walk && index; --index)
    walk = GetNext(walk, sameLevel);
  return walk;
}

// Compares addresses only and never reads through node, so it can be asked about a pointer whose
// node may already be deleted. The cost is a walk over the tree.
unsigned int VDicomTree::Exists(_DICOMLINK *node) const {
  if (!node)
    return 0;
  for (_DICOMLINK *walk = m_pFirst; walk; walk = GetNext(walk, 0))
    if (walk == node)
      return 1;
  return 0;
}

// Returns the first node whose links disagree with its neighbours, or null when all agree. Exists
// is called for the neighbours of each node, so the time grows with the square of the node count.
_DICOMLINK *VDicomTree::Verify() const {
  if ((m_pFirst == nullptr) != (m_pLast == nullptr))
    return m_pFirst ? m_pFirst : m_pLast;
  for (_DICOMLINK *node = m_pFirst; node; node = GetNext(node, 0)) {
    // Both ends of the node's own list are found by walking, then compared with the end pointers
    // its parent, or the tree, holds.
    _DICOMLINK *listHead = node;
    while (listHead->prev)
      listHead = listHead->prev;
    _DICOMLINK *listTail = node;
    while (listTail->next)
      listTail = listTail->next;
    if (node->parent) {
      if (!Exists(node->parent) || node->parent->firstChild != listHead ||
          node->parent->lastChild != listTail)
        return node;
    } else if (m_pFirst != listHead || m_pLast != listTail) {
      return node;
    }
    if ((node->firstChild == nullptr) != (node->lastChild == nullptr))
      return node;
    if (node->firstChild && (!Exists(node->firstChild) || node->firstChild->parent != node ||
                             node->firstChild->prev || node->lastChild->parent != node ||
                             node->lastChild->next))
      return node;
    if (node->prev && (!Exists(node->prev) || node->prev->next != node))
      return node;
    if (node->next && (!Exists(node->next) || node->next->prev != node))
      return node;
  }
  return nullptr;
}
