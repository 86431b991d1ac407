/*
 * Renumbers the group half of the (group, channel) pairs in the root-level annotations.
 * ReferencedChannels hands out a copy of an item's values; MakeRoomForGroup and ForgetGroup change
 * that copy and write it back only if it differs. Channel numbers are left alone.
 */
#include "waveform/annotation_references.h"

#include "waveform/waveform_tags.h"

namespace vtdic::waveform {
namespace {

using presentation::ChildWithTag;

bool WriteReferences(VDicomDS &ds, _DICOMELEMENT *element, const std::vector<uint16_t> &values) {
  return presentation::Write(ds, element, reinterpret_cast<const int16_t *>(values.data()),
                             static_cast<uint32_t>(values.size()));
}

_DICOMELEMENT *AnnotationSequence(VDicomDS &ds) {
  return presentation::RootElement(ds, kAnnotationSequence);
}

} // namespace

std::vector<uint16_t> ReferencedChannels(VDicomDS &ds, _DICOMELEMENT *item) {
  _DICOMELEMENT *element = ChildWithTag(ds, item, kReferencedChannels);
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH)
    return {};
  const uint32_t count = ds.GetCountValue(element);
  // Fewer than two values cannot form a pair and count as none.
  const int16_t *values = count >= 2 ? ds.GetShortValue(element, 0, count) : nullptr;
  if (!values)
    return {};
  std::vector<uint16_t> result(reinterpret_cast<const uint16_t *>(values),
                               reinterpret_cast<const uint16_t *>(values) + count);
  // The vector already has its own copy, so the values fetched from the element can be released.
  ds.FreeValue(element);
  return result;
}

bool MakeRoomForGroup(VDicomDS &ds, presentation::InsertionGuard &guard, uint16_t number) {
  _DICOMELEMENT *sequence = AnnotationSequence(ds);
  for (_DICOMELEMENT *item = presentation::FirstItem(ds, sequence); item;
       item = presentation::NextItem(ds, item)) {
    std::vector<uint16_t> values = ReferencedChannels(ds, item);
    bool changed = false;
    // Visits the group numbers at even indexes and ignores an odd value at the end. With number 2,
    // (1,1)(2,3) becomes (1,1)(3,3).
    for (size_t i = 0; i + 1 < values.size(); i += 2)
      if (values[i] >= number) {
        ++values[i];
        changed = true;
      }
    if (changed && !WriteReferences(ds, guard.FindOrInsert(item, kReferencedChannels), values))
      return false;
  }
  return true;
}

// Changes the data set directly, without a guard, so items handled before a failed write keep
// their new numbers.
bool ForgetGroup(VDicomDS &ds, uint16_t number) {
  _DICOMELEMENT *sequence = AnnotationSequence(ds);
  _DICOMELEMENT *item = presentation::FirstItem(ds, sequence);
  while (item) {
    // Fetched first, because the item may be deleted below.
    _DICOMELEMENT *next = presentation::NextItem(ds, item);
    const std::vector<uint16_t> values = ReferencedChannels(ds, item);
    // Items without complete pairs are left untouched, so an annotation that refers to no channel
    // survives.
    if (!values.empty() && values.size() % 2 == 0) {
      std::vector<uint16_t> kept;
      for (size_t i = 0; i < values.size(); i += 2) {
        if (values[i] == number)
          continue;
        // With number 2, (1,1)(2,3)(3,1) becomes (1,1)(2,1).
        kept.push_back(values[i] > number ? static_cast<uint16_t>(values[i] - 1) : values[i]);
        kept.push_back(values[i + 1]);
      }
      if (kept.empty())
        ds.DeleteElement(item);
      else if (kept != values &&
               !WriteReferences(ds, ChildWithTag(ds, item, kReferencedChannels), kept))
        return false;
    }
    item = next;
  }
  if (sequence && !presentation::FirstItem(ds, sequence))
    ds.DeleteElement(sequence);
  return true;
}

} // namespace vtdic::waveform
