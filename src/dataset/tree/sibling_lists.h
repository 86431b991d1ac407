// Where an element goes in its list of siblings, and which sibling has a tag. An element that
// belongs at the end of its list or right behind the element linked before it is placed at
// once; otherwise short lists are walked, and a list found longer than kWalkLimit gets an index
// by tag that insertion keeps up to date, so that elements in any order are placed in
// logarithmic time instead of by a walk over the whole list.
#ifndef VTDIC_DATASET_TREE_SIBLING_LISTS_H
#define VTDIC_DATASET_TREE_SIBLING_LISTS_H

#include <cstdint>
#include <map>
#include <unordered_map>

#include <vtdic/tree.h>

namespace vtdic {

// A new element goes before `before`, or after the last element of the list when it is null;
// a duplicate goes nowhere (a list holds one element of a tag, items apart).
struct Placement {
  bool duplicate = false;
  _DICOMLINK *before = nullptr;
};

class SiblingLists {
public:
  // Lists walked without an index at most this far: an index costs more than such a walk.
  static constexpr uint32_t kWalkLimit = 32;

  // The place of a new element with the tag (not an item) in the list that holds first to
  // last, below parent (null: the root level). The list is not empty.
  Placement Place(const _DICOMLINK *parent, _DICOMLINK *first, _DICOMLINK *last, uint32_t tag);
  // The first element with the tag in the list below parent that starts with first.
  _DICOMLINK *Find(const _DICOMLINK *parent, _DICOMLINK *first, uint32_t tag);
  // Takes note of a node just linked into its list: where Place put it, or for an item anywhere.
  void Linked(_DICOMLINK *node);
  // Takes note of a node about to be unlinked (its children are gone already).
  void Unlinking(const _DICOMLINK *node);
  void Clear();

private:
  // The index of a list. The first element greater than a tag is always one of the list's
  // prefix maxima (the elements greater than every element before them). Placed insertion
  // keeps that set as it is and adds to it: an element other than an item always joins it, an
  // appended item joins it when it is the greatest. An item inserted anywhere else can take
  // elements out of it, so it drops the index, to be built again on the next need. Elements
  // outside the set (behind such an item) are kept for the duplicate check only.
  struct Index {
    using Maxima = std::map<uint32_t, _DICOMLINK *>;
    Maxima maxima;
    std::unordered_map<uint32_t, _DICOMLINK *> others;
    // Where the last placement found its place: the new element's entry goes right before it.
    Maxima::iterator hint = maxima.end();

    Placement Place(uint32_t tag);
    _DICOMLINK *Find(uint32_t tag) const;
  };

  Index *IndexOf(const _DICOMLINK *parent);
  // Indexes the list (null when memory ran out: the caller walks on).
  Index *Build(const _DICOMLINK *parent, _DICOMLINK *first);

  std::unordered_map<const _DICOMLINK *, Index> m_indexes;
  // Set once a list holds items beside other elements: until then every list is in ascending
  // tag order, and a tag greater than the last one's goes at the end.
  bool m_mixed = false;
  // The element linked last (items apart), where the next one out of order most likely goes.
  const _DICOMLINK *m_lastLinked = nullptr;
};

} // namespace vtdic

#endif
