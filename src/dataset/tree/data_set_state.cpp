/*
 * Keeps the records about elements in step with the tree: odd-length elements, file lengths,
 * header offsets and fill marks. They are keyed by element address, so Forget has to run for an
 * element that goes away, or a later one at the same address would inherit its records. File
 * lengths are added during a load, sorted once and then found by binary search. Forget and Clear
 * also raise the change counter that outdates derived indexes.
 */
#include "dataset/tree/data_set_state.h"

#include <algorithm>
#include <new>

#include "dataset/tree/element_link.h"

namespace vtdic {

// The list holds 50 entries; the next Add returns false and leaves it unchanged.
bool BadElementList::Add(_DICOMELEMENT *element, bool needsFix) {
  if (IsFull())
    return false;
  m_entries[m_count++] = BadElement{element, needsFix};
  return true;
}

// Closes the gaps in place, so the remaining entries keep their order.
void BadElementList::Remove(const _DICOMELEMENT *element) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_count; ++i)
    if (m_entries[i].element != element)
      m_entries[kept++] = m_entries[i];
  m_count = kept;
}

bool FileLengths::Add(const _DICOMELEMENT *element, uint32_t length) {
  try {
    m_entries.push_back({element, length, false});
  } catch (const std::bad_alloc &) {
    return false;
  }
  // The list counts as sorted while addresses arrive in ascending order: 0x10, 0x30 keeps it so, a
  // following 0x20 ends it until Sort or Clear.
  m_sorted = m_sorted && (m_entries.size() == 1 || m_entries[m_entries.size() - 2].element < element);
  return true;
}

void FileLengths::Sort() {
  if (!m_sorted)
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry &a, const Entry &b) { return a.element < b.element; });
  m_sorted = true;
}

// Unsorted only while a load is adding: then by a walk.
FileLengths::Entry *FileLengths::Locate(const _DICOMELEMENT *element) const {
  auto *entries = const_cast<Entry *>(m_entries.data());
  auto *end = entries + m_entries.size();
  // The walk passes over gone entries, since an address may have been reused during the load and
  // the live entry comes later.
  Entry *found = m_sorted ? std::lower_bound(entries, end, element,
                                             [](const Entry &entry, const _DICOMELEMENT *key) {
                                               return entry.element < key;
                                             })
                          : std::find_if(entries, end, [element](const Entry &entry) {
                              return entry.element == element && !entry.gone;
                            });
  return found != end && found->element == element && !found->gone ? found : nullptr;
}

bool FileLengths::Find(const _DICOMELEMENT *element, uint32_t *length) const {
  const Entry *entry = m_entries.empty() ? nullptr : Locate(element);
  if (entry)
    *length = entry->length;
  return entry != nullptr;
}

void FileLengths::Forget(const _DICOMELEMENT *element) {
  if (Entry *entry = m_entries.empty() ? nullptr : Locate(element))
    entry->gone = true;
}

void FileLengths::Clear() {
  m_entries.clear();
  m_sorted = true;
}

} // namespace vtdic

_DICOMELEMENT *VDicomDSState::ChildWithTag(const VDicomTree &tree, const _DICOMELEMENT *parent,
                                           uint32_t tag) {
  // A null parent selects the root list.
  _DICOMLINK *first = parent ? parent->link.firstChild : tree.GetFirst(nullptr, 1);
  return vtdic::AsElement(siblings.Find(parent ? &parent->link : nullptr, first, tag));
}

void VDicomDSState::Forget(const _DICOMELEMENT *element) {
  ++changes;
  if (badElements.Count())
    badElements.Remove(element);
  if (!elementOffsets.empty())
    elementOffsets.erase(element);
  fileLengths.Forget(element);
  if (!filledValues.empty())
    filledValues.erase(element);
  // The sibling lists are told while the caller's element still exists, as its link is handed
  // over.
  siblings.Unlinking(&element->link);
}

void VDicomDSState::Clear() {
  // The counter goes up and is never reset, so an index or segment hint made before the clear
  // cannot match a later count.
  ++changes;
  scratch.Clear();
  badElements.Clear();
  elementOffsets.clear();
  fileLengths.Clear();
  filledValues.clear();
  siblings.Clear();
}
