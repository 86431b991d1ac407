// Element records are tree nodes: the link header is their first member.
#ifndef VTDIC_DATASET_TREE_ELEMENT_LINK_H
#define VTDIC_DATASET_TREE_ELEMENT_LINK_H

#include <cstdint>

#include <vtdic/element.h>
#include <vtdic/tree.h>

namespace vtdic {

// The value count of an element whose value has not been parsed.
constexpr uint32_t kValueCountUnknown = 0xFFFFFFFFu;

inline _DICOMELEMENT *AsElement(_DICOMLINK *link) {
  return reinterpret_cast<_DICOMELEMENT *>(link);
}
inline const _DICOMELEMENT *AsElement(const _DICOMLINK *link) {
  return reinterpret_cast<const _DICOMELEMENT *>(link);
}

// The first child of parent, or the first element of the tree's root level for null.
inline _DICOMELEMENT *FirstChild(const VDicomTree &tree, const _DICOMELEMENT *parent) {
  return AsElement(parent ? parent->link.firstChild : tree.GetFirst(nullptr, 1));
}

} // namespace vtdic

#endif
