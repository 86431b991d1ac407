/*
 * Works out where a new element belongs among its siblings and finds siblings by tag, without
 * linking anything itself. Place tries the list's index, then the end of the list, then the spot
 * behind the element linked last, and walks only if these fail; a walk that reaches kWalkLimit
 * asks Build for an index and finishes with that. The caller must report every link through Linked
 * and every unlink through Unlinking, because the indexes and m_lastLinked hold plain node
 * pointers.
 */
#include "dataset/tree/sibling_lists.h"

#include <new>

#include "dataset/tree/codes.h"
#include "dataset/tree/element_link.h"

namespace vtdic {
namespace {

uint32_t TagOf(const _DICOMLINK *node) { return AsElement(node)->tag; }

} // namespace

Placement SiblingLists::Index::Place(uint32_t tag) {
  // For a list 10, 30, 20 the maxima are 10 and 30, and 20 is in others. Tag 25 goes before 30,
  // tag 20 is a duplicate, and tag 40 finds no greater maximum and goes to the end.
  hint = maxima.lower_bound(tag);
  if ((hint != maxima.end() && hint->first == tag) || (!others.empty() && others.count(tag)))
    return Placement{true, nullptr};
  return Placement{false, hint == maxima.end() ? nullptr : hint->second};
}

_DICOMLINK *SiblingLists::Index::Find(uint32_t tag) const {
  if (const auto found = maxima.find(tag); found != maxima.end())
    return found->second;
  const auto found = others.find(tag);
  return found == others.end() ? nullptr : found->second;
}

SiblingLists::Index *SiblingLists::IndexOf(const _DICOMLINK *parent) {
  if (m_indexes.empty())
    return nullptr;
  const auto found = m_indexes.find(parent);
  return found == m_indexes.end() ? nullptr : &found->second;
}

SiblingLists::Index *SiblingLists::Build(const _DICOMLINK *parent, _DICOMLINK *first) {
  try {
    Index index;
    for (_DICOMLINK *walk = first; walk; walk = walk->next) {
      const uint32_t tag = TagOf(walk);
      if (index.maxima.empty() || tag > index.maxima.rbegin()->first)
        index.maxima.emplace_hint(index.maxima.end(), tag, walk);
      else if (tag != kTagItem)
        index.others.emplace(tag, walk);
    }
    Index &stored = m_indexes[parent] = std::move(index);
    // The iterator that came along with the move belongs to the local index's map, so it has to be
    // set anew for the stored one.
    stored.hint = stored.maxima.end();
    return &stored;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

Placement SiblingLists::Place(const _DICOMLINK *parent, _DICOMLINK *first, _DICOMLINK *last,
                              uint32_t tag) {
  if (Index *index = IndexOf(parent))
    return index->Place(tag);
  if (!m_mixed && TagOf(last) < tag)
    return Placement{};
  // Elements out of order mostly come in runs: each one goes right behind the one before.
  if (!m_mixed && m_lastLinked && m_lastLinked->parent == parent && TagOf(m_lastLinked) < tag &&
      m_lastLinked->next && TagOf(m_lastLinked->next) > tag)
    return Placement{false, m_lastLinked->next};
  // In a list out of order every element is checked for a duplicate; in order the walk ends
  // at the first greater tag.
  Placement placement;
  uint32_t steps = 0;
  for (_DICOMLINK *walk = first; walk; walk = walk->next) {
    // Compared with ==, so when Build runs out of memory the walk goes on without trying again at
    // each further node.
    if (++steps == kWalkLimit)
      if (Index *index = Build(parent, first))
        return index->Place(tag);
    const uint32_t walkTag = TagOf(walk);
    if (walkTag == tag)
      return Placement{true, nullptr};
    if (!placement.before && walkTag > tag) {
      placement.before = walk;
      if (!m_mixed)
        break;
    }
  }
  return placement;
}

_DICOMLINK *SiblingLists::Find(const _DICOMLINK *parent, _DICOMLINK *first, uint32_t tag) {
  // Items are not indexed: the first one is looked for by walking.
  const bool item = tag == kTagItem;
  if (const Index *index = item ? nullptr : IndexOf(parent))
    return index->Find(tag);
  uint32_t steps = 0;
  for (_DICOMLINK *walk = first; walk; walk = walk->next) {
    if (++steps == kWalkLimit && !item)
      if (const Index *index = Build(parent, first))
        return index->Find(tag);
    const uint32_t walkTag = TagOf(walk);
    if (walkTag == tag)
      return walk;
    if (!m_mixed && walkTag > tag)
      break;
  }
  return nullptr;
}

void SiblingLists::Linked(_DICOMLINK *node) {
  const bool item = TagOf(node) == kTagItem;
  // Looking at the direct neighbours is enough: the first node of the other kind in a uniform list
  // always lands beside one that differs.
  for (const _DICOMLINK *neighbour : {node->prev, node->next})
    if (neighbour && (TagOf(neighbour) == kTagItem) != item)
      m_mixed = true;
  if (!item)
    m_lastLinked = node;
  Index *index = IndexOf(node->parent);
  if (!index)
    return;
  try {
    // The hint is the one Place left behind, so Place must have been the last lookup for this
    // list.
    if (!item)
      index->maxima.emplace_hint(index->hint, TagOf(node), node);
    else if (node->next)
      m_indexes.erase(node->parent);
    else if (kTagItem > index->maxima.rbegin()->first)
      index->maxima.emplace_hint(index->maxima.end(), kTagItem, node);
  } catch (const std::bad_alloc &) {
    // The node is already linked, and an index that lacks it would miss duplicates. Dropping the
    // index lets a later walk rebuild it.
    m_indexes.erase(node->parent);
  }
}

void SiblingLists::Unlinking(const _DICOMLINK *node) {
  if (node == m_lastLinked)
    m_lastLinked = nullptr;
  if (m_indexes.empty())
    return;
  // A node with an index of its own lost it with its first child.
  m_indexes.erase(node->parent);
}

void SiblingLists::Clear() {
  m_indexes.clear();
  m_lastLinked = nullptr;
  m_mixed = false;
}

} // namespace vtdic
