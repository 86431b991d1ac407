// The list operations that the VR, tag, UID and context group tables share: records at the
// root level of a VDicomTreeEx, each beginning with its link header.
#ifndef VTDIC_DICTIONARY_ROOT_LIST_H
#define VTDIC_DICTIONARY_ROOT_LIST_H

#include <cstdint>

#include <vtdic/tree.h>

namespace vtdic {

template <typename Record> class RootList {
public:
  explicit RootList(VDicomTreeEx &tree) : m_tree(tree) {}

  static Record *As(_DICOMLINK *link) { return reinterpret_cast<Record *>(link); }

  Record *First() const { return As(m_tree.GetFirst(nullptr, 1)); }
  Record *Last() const { return As(m_tree.GetLast(nullptr, 1)); }
  static Record *Prev(Record *entry) { return entry ? As(entry->link.prev) : nullptr; }
  static Record *Next(Record *entry) { return entry ? As(entry->link.next) : nullptr; }
  uint32_t Count() const { return m_tree.GetCount(nullptr, 1); }
  Record *At(uint32_t index) const { return As(m_tree.FindIndex(nullptr, 1, index)); }
  // Compares addresses before touching the record, so stale pointers answer 0 safely.
  unsigned int Exists(Record *entry) const {
    return entry && m_tree.Exists(&entry->link) && !entry->link.parent;
  }

  // A zero-filled record at the end of the list, or null.
  Record *Append() { return As(m_tree.Insert(nullptr, sizeof(Record), kTreeLastChild)); }
  // Frees a record that has no children; returns the next record, else the previous one.
  Record *Remove(Record *entry) {
    Record *neighbour = As(entry->link.next ? entry->link.next : entry->link.prev);
    m_tree.Delete(&entry->link);
    return neighbour;
  }

private:
  VDicomTreeEx &m_tree;
};

} // namespace vtdic

#endif
