// Reading the IOD dictionary for module insertion and queries.
#ifndef VTDIC_DATASET_IOD_MODULE_NODES_H
#define VTDIC_DATASET_IOD_MODULE_NODES_H

#include <cstdint>

#include <vtdic/iod.h>

namespace vtdic {

inline _DICOMIOD *FirstNode(_DICOMIOD *parent) {
  return reinterpret_cast<_DICOMIOD *>(parent->link.firstChild);
}
inline _DICOMIOD *NextNode(_DICOMIOD *node) {
  return reinterpret_cast<_DICOMIOD *>(node->link.next);
}

// all non-zero takes every node; the mandatory rule takes mandatory modules and the elements
// of type 1 and 2.
inline bool TakenByRule(const _DICOMIOD *node, unsigned int all) {
  return all || node->usage == VTDIC_USAGE_MANDATORY || node->usage == VTDIC_USAGE_TYPE_1 ||
         node->usage == VTDIC_USAGE_TYPE_2;
}

// The first module node with the code in a pre-order walk of the whole dictionary.
inline _DICOMIOD *FirstModuleNode(uint32_t moduleCode) {
  return VDicomIOD::Find(nullptr, moduleCode, VTDIC_IOD_MODULE, 0);
}

// Whether the node belongs to the Basic Directory class, whose modules only the key
// operations apply.
inline bool IsDirectoryNode(_DICOMIOD *node) {
  return VDicomIOD::GetRoot(node)->code == VTDIC_CLASS_BASIC_DIRECTORY;
}

// The nearest ancestor that is an element node: the sequence whose items a nested module
// fills. Null for a module directly under its class.
inline const _DICOMIOD *EnclosingSequence(const _DICOMIOD *node) {
  for (const _DICOMLINK *up = node->link.parent; up; up = up->parent)
    if (reinterpret_cast<const _DICOMIOD *>(up)->kind == VTDIC_IOD_ELEMENT)
      return reinterpret_cast<const _DICOMIOD *>(up);
  return nullptr;
}

} // namespace vtdic

#endif
