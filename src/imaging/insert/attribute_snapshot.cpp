/*
 * Copies the elements an insertion may change and puts them back on request. The constructor walks
 * the pixel data's level and then the root level, and Keep stores plain values as bytes and
 * sequences as trees in a private data set. Restore works on each of these levels in two passes:
 * the first deletes what was added or cannot simply be overwritten, the second writes the kept
 * elements back. Levels are remembered as raw pointers, so the element that encloses the pixel
 * data has to outlive the snapshot.
 */
#include "imaging/insert/attribute_snapshot.h"

#include <algorithm>

namespace vtdic::imaging {
namespace {

constexpr uint32_t kTagTransferSyntax = 0x00020010;

bool Watched(uint32_t tag) {
  const uint32_t group = tag >> 16;
  // The range covers the sixteen even groups 6000 to 601E; odd groups in between are private and
  // are left out.
  return group == 0x0028 || (group >= 0x6000 && group <= 0x601E && group % 2 == 0) ||
         tag == 0x00182001 || tag == 0x00540070 || tag == 0x00540080;
}

_DICOMELEMENT *FirstOf(VDicomDS &ds, _DICOMELEMENT *level) {
  return level ? ds.GetChildElement(level, 1) : ds.GetFirstElement(nullptr, 1, 1);
}

// Watched at the pixel data's level: the image attributes; at the root level also the
// transfer syntax.
bool WatchedAt(_DICOMELEMENT *level, _DICOMELEMENT *pixelLevel, uint32_t tag) {
  return (level == pixelLevel && Watched(tag)) || (level == nullptr && tag == kTagTransferSyntax);
}

} // namespace

AttributeSnapshot::AttributeSnapshot(VDicomDS &ds, _DICOMELEMENT *level)
    : m_ds(ds), m_level(level) {
  // When the pixel data is at the root level both entries are null. The break below then ends the
  // loop after one walk, as a second would keep each element twice.
  for (_DICOMELEMENT *at : {level, static_cast<_DICOMELEMENT *>(nullptr)}) {
    for (_DICOMELEMENT *e = FirstOf(ds, at); e; e = ds.GetNextElement(e, 1, 1))
      if (WatchedAt(at, level, e->tag))
        Keep(at, e);
    if (!level)
      break;
  }
}

void AttributeSnapshot::Keep(_DICOMELEMENT *level, _DICOMELEMENT *element) {
  Element kept{level, element->tag, element->vr, {}};
  if (element->length == VTDIC_UNDEFINED_LENGTH) { // a sequence: copied with its items
    if (!m_sequences)
      m_sequences = std::make_unique<VDicomDS>();
    kept.copy = m_sequences->InsertElement(nullptr, 0, element->tag, element->vr, 1, 0);
    // The walk goes on after a failed copy, but m_kept tells the caller to stop before it changes
    // anything.
    if (!kept.copy || m_sequences->CopyDS(kept.copy, &m_ds, element) != VTDIC_OK)
      m_kept = false;
  } else if (element->length) {
    kept.bytes.resize(element->length);
    if (!m_ds.GetBinaryValue(element, kept.bytes.data(), element->length))
      m_kept = false;
  }
  m_elements.push_back(std::move(kept));
}

const AttributeSnapshot::Element *AttributeSnapshot::Find(_DICOMELEMENT *level,
                                                          uint32_t tag) const {
  for (const Element &k : m_elements)
    if (k.level == level && k.tag == tag)
      return &k;
  return nullptr;
}

void AttributeSnapshot::RestoreLevel(_DICOMELEMENT *level) {
  // Elements added since go; values and sequences are written back over those still there.
  for (_DICOMELEMENT *e = FirstOf(m_ds, level); e;) {
    const Element *kept = WatchedAt(level, m_level, e->tag) ? Find(level, e->tag) : nullptr;
    // A plain value whose VR is unchanged stays in place for the second pass to overwrite. A
    // changed VR, or a sequence on either side, needs a fresh element.
    const bool replace = WatchedAt(level, m_level, e->tag) &&
                         (!kept || kept->vr != e->vr || kept->copy ||
                          e->length == VTDIC_UNDEFINED_LENGTH);
    // Fetched before the deletion, because a deleted element cannot be stepped from.
    _DICOMELEMENT *next = m_ds.GetNextElement(e, 1, 1);
    if (replace)
      m_ds.DeleteElement(e);
    e = next;
  }
  for (const Element &k : m_elements) {
    if (k.level != level)
      continue;
    _DICOMELEMENT *e = FirstOf(m_ds, level);
    while (e && e->tag != k.tag)
      e = m_ds.GetNextElement(e, 1, 1);
    if (!e)
      e = m_ds.InsertElement(level, level ? 1 : 0, k.tag, k.vr, k.copy ? 1 : 0, 0);
    if (!e)
      continue;
    if (k.copy) {
      m_ds.CopyDS(e, m_sequences.get(), k.copy);
      continue;
    }
    m_ds.SetBinaryValue(e, k.bytes.data(), static_cast<uint32_t>(k.bytes.size()));
    m_ds.FreeValue(e);
  }
}

void AttributeSnapshot::Restore() {
  RestoreLevel(m_level);
  if (m_level) // the transfer syntax is at the root level
    RestoreLevel(nullptr);
}

} // namespace vtdic::imaging
