// A channel's annotations: items of (0040,B020) in its own data set, and the records read
// back from them.
#include <vtdic/waveform.h>

#include <new>

#include "presentation/element_access.h"
#include "waveform/annotation_elements.h"
#include "waveform/stored_annotation.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;
using vtdic::presentation::InsertionGuard;

uint16_t VDicomWaveformChannel::AddAnnotation(const tagDICOMWAVEFORMANNOTATION *annotation) {
  // Both refusals come before the data set is touched, so a refused record leaves the channel as
  // it was. The result of CheckAnnotation is passed on unchanged, and the group reading relies on
  // that to skip records refused with VTDIC_ERR_ARGUMENT.
  if (!annotation)
    return VTDIC_ERR_NULL_RECORD;
  if (const uint16_t check = CheckAnnotation(*annotation); check != VTDIC_OK)
    return check;
  VDicomDS &ds = *m_pAttributes;
  try {
    auto stored = std::make_unique<StoredAnnotation>();
    InsertionGuard guard(ds); // the item goes again when a step throws
    _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kAnnotationSequence);
    _DICOMELEMENT *item = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
    if (!item || !WriteAnnotation(ds, guard, item, *annotation, Extension::kPlain))
      return VTDIC_ERR_MEMORY;
    // The kept record is filled from the item just written, not from the caller's record.
    ReadAnnotation(ds, item, &stored->view, Extension::kPlain);
    m_annotations.push_back(std::move(stored));
    // Committed last because push_back can throw too. Until then the guard still takes the item
    // out, so list and sequence stay in step.
    guard.Commit();
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

uint32_t VDicomWaveformChannel::GetAnnotationCount() {
  return static_cast<uint32_t>(m_annotations.size());
}

tagDICOMWAVEFORMANNOTATION *VDicomWaveformChannel::GetAnnotation(uint32_t index) {
  return index < m_annotations.size() ? &m_annotations[index]->view.record : nullptr;
}

// The item goes first, since its pointer is held in the entry that erase destroys. Later
// annotations move down by one index. An index out of range deletes nothing and returns the
// unchanged count.
uint32_t VDicomWaveformChannel::DeleteAnnotation(uint32_t index) {
  if (index < m_annotations.size()) {
    m_pAttributes->DeleteElement(m_annotations[index]->view.item);
    m_annotations.erase(m_annotations.begin() + index);
  }
  return static_cast<uint32_t>(m_annotations.size());
}
