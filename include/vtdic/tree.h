// Intrusive doubly linked trees of variable-size nodes: every ordered collection of the library.
#ifndef VTDIC_TREE_H
#define VTDIC_TREE_H

#include <cstdint>

#include <vtdic/export.h>
#include <vtdic/link.h>

// Where Insert links a new node relative to its reference node.
enum VDicomTreePosition : uint16_t {
  kTreeFirstChild = 0,  // first child of the reference (null: first root node)
  kTreeLastChild = 1,   // last child of the reference (null: last root node)
  kTreeFirstInList = 2, // first node of the reference's list
  kTreeLastInList = 3,  // last node of the reference's list
  kTreeAfter = 4,       // next sibling of the reference (null: only node of an empty tree)
  kTreeBefore = 5       // previous sibling of the reference (null: only node of an empty tree)
};

// Nodes come from the library's current value allocator. The tree never frees anything by
// itself: owners delete their nodes, children first, before the tree object goes away. Copies
// share the nodes; exactly one of them may delete them.
class VTDIC_API VDicomTree {
public:
  VDicomTree() = default;

  // Allocates a zero-filled node of `size` bytes (header included) and links it in; null when
  // the allocation fails, the size cannot hold the header, or the position is not usable.
  _DICOMLINK *Insert(_DICOMLINK *reference, uint32_t size, uint16_t position);
  // Unlinks and frees a node without children; null and nodes that still have children are
  // left alone (deleting them would leave the children pointing at freed memory).
  void Delete(_DICOMLINK *node);

  _DICOMLINK *GetRoot(_DICOMLINK *node) const;
  _DICOMLINK *GetParent(_DICOMLINK *node) const;
  _DICOMLINK *GetChild(_DICOMLINK *node) const;
  // sameLevel non-zero: within the node's list; zero: the whole tree in pre-order.
  _DICOMLINK *GetFirst(_DICOMLINK *node, unsigned int sameLevel) const;
  _DICOMLINK *GetLast(_DICOMLINK *node, unsigned int sameLevel) const;
  _DICOMLINK *GetPrev(_DICOMLINK *node, unsigned int sameLevel) const;
  _DICOMLINK *GetNext(_DICOMLINK *node, unsigned int sameLevel) const;
  uint32_t GetLevel(_DICOMLINK *node) const;
  uint32_t GetCount(_DICOMLINK *node, unsigned int sameLevel) const;
  _DICOMLINK *FindIndex(_DICOMLINK *node, unsigned int sameLevel, uint32_t index) const;
  unsigned int Exists(_DICOMLINK *node) const;
  // First node whose links are inconsistent, or null.
  _DICOMLINK *Verify() const;

protected:
  using AllocateFn = void *(*)(uint32_t size);
  using ReleaseFn = void (*)(void *block);
  _DICOMLINK *InsertWith(AllocateFn allocate, _DICOMLINK *reference, uint32_t size,
                         uint16_t position);
  void DeleteWith(ReleaseFn release, _DICOMLINK *node);

  _DICOMLINK *m_pFirst = nullptr; // ends of the root level
  _DICOMLINK *m_pLast = nullptr;
};

// The same tree whose nodes always come from the imaging kernel's first allocator, whatever
// allocation mode the application selected. The dictionaries use it.
class VTDIC_API VDicomTreeEx : public VDicomTree {
public:
  _DICOMLINK *Insert(_DICOMLINK *reference, uint32_t size, uint16_t position);
  void Delete(_DICOMLINK *node);
};

#endif
