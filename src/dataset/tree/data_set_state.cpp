#include "dataset/tree/data_set_state.h"

#include "dataset/tree/element_link.h"

namespace vtdic {

bool BadElementList::Add(_DICOMELEMENT *element, bool needsFix) {
  if (IsFull())
    return false;
  m_entries[m_count++] = BadElement{element, needsFix};
  return true;
}

void BadElementList::Remove(const _DICOMELEMENT *element) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_count; ++i)
    if (m_entries[i].element != element)
      m_entries[kept++] = m_entries[i];
  m_count = kept;
}

} // namespace vtdic

_DICOMELEMENT *VDicomDSState::ChildWithTag(const VDicomTree &tree, const _DICOMELEMENT *parent,
                                           uint32_t tag) {
  _DICOMLINK *first = parent ? parent->link.firstChild : tree.GetFirst(nullptr, 1);
  return vtdic::AsElement(siblings.Find(parent ? &parent->link : nullptr, first, tag));
}

void VDicomDSState::Forget(const _DICOMELEMENT *element) {
  if (badElements.Count())
    badElements.Remove(element);
  if (!elementOffsets.empty())
    elementOffsets.erase(element);
  if (!filledValues.empty())
    filledValues.erase(element);
  siblings.Unlinking(&element->link);
}

void VDicomDSState::Clear() {
  scratch.Clear();
  badElements.Clear();
  elementOffsets.clear();
  filledValues.clear();
  siblings.Clear();
}
