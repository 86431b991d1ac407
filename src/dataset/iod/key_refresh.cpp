// VDicomDS: multi-referenced file records of a directory are resolved after every load and
// copy, so that each record names its file itself.
#include <vtdic/dataset.h>

#include <unordered_map>

#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"
#include "dataset/io/stream_codes.h"

using namespace vtdic;

void VDicomDS::RefreshKeys() {
  _DICOMELEMENT *records = FindFirstElement(nullptr, kTagDirectoryRecordSequence, 1);
  if (!records)
    return;
  // Records by record offset, the first of each: one pass instead of a scan per reference.
  std::unordered_map<uint32_t, _DICOMELEMENT *> byOffset;
  try {
    for (_DICOMLINK *walk = records->link.firstChild; walk; walk = walk->next)
      if (AsElement(walk)->recordOffset)
        byOffset.emplace(AsElement(walk)->recordOffset, AsElement(walk));
  } catch (const std::bad_alloc &) {
    return; // the references stay as they are, still valid links
  }
  for (_DICOMLINK *walk = records->link.firstChild; walk; walk = walk->next) {
    _DICOMELEMENT *record = AsElement(walk);
    _DICOMELEMENT *reference =
        record->recordOffset ? m_pState->ChildWithTag(m_tree, record, kTagMrdrOffset) : nullptr;
    if (!reference)
      continue;
    const uint32_t target = reference->recordOffset;
    DeleteSubtree(reference);
    const auto found = target ? byOffset.find(target) : byOffset.end();
    if (found == byOffset.end())
      continue;
    _DICOMELEMENT *fileId = m_pState->ChildWithTag(m_tree, found->second, kTagReferencedFileId);
    if (!fileId || fileId->length == 0 || fileId->length == VTDIC_UNDEFINED_LENGTH)
      continue;
    _DICOMELEMENT *copy = m_pState->ChildWithTag(m_tree, record, kTagReferencedFileId);
    if (!copy)
      copy = LinkNewElement(record, kTagReferencedFileId, fileId->vr, false, VTDIC_APPEND);
    if (copy)
      CopyValue(copy, *this, fileId);
  }
}
