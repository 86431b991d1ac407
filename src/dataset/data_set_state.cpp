/*
 * Keeps a data set's records about its elements in step with the tree, dropping them by element
 * address, one element at a time or all together.
 */
#include "dataset/data_set_state.h"

namespace vtdic {

bool BadElementList::Add(_DICOMELEMENT *element, bool needsFix) {
  if (IsFull())
    return false;
  m_entries[m_count++] = BadElement{element, needsFix};
  return true;
}

void BadElementList::Remove(const _DICOMELEMENT *element) {
  // Closes the gaps in place, so the remaining entries keep their order.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_count; ++i)
    if (m_entries[i].element != element)
      m_entries[kept++] = m_entries[i];
  m_count = kept;
}

} // namespace vtdic

void VDicomDSState::Forget(const _DICOMELEMENT *element) {
  ++changes;
  if (badElements.Count())
    badElements.Remove(element);
  if (!elementOffsets.empty())
    elementOffsets.erase(element);
  if (!filledValues.empty())
    filledValues.erase(element);
}

void VDicomDSState::Clear() {
  // Counted up, never reset, so an index built before the clearing cannot pass for current.
  ++changes;
  scratch.Clear();
  badElements.Clear();
  elementOffsets.clear();
  filledValues.clear();
  mixedLists = false;
}
