// The elements of one waveform annotation in a sequence item: written from a record, and read
// into a record whose pointers lead into the item's values. Channels keep their annotations
// this way in their own data set, and groups store them so in a data set.
#ifndef VTDIC_WAVEFORM_ANNOTATION_ELEMENTS_H
#define VTDIC_WAVEFORM_ANNOTATION_ELEMENTS_H

#include <string>

#include <vtdic/dataset.h>
#include <vtdic/waveform_records.h>

#include "presentation/element_access.h"
#include "waveform/code_entries.h"

namespace vtdic::waveform {

// A record read from an item, with the coded entries it points to.
struct AnnotationView {
  _DICOMELEMENT *item = nullptr;
  std::string text; // without the pad space an odd text gets
  tagDICOMWAVEFORMANNOTATION record{};
  tagDICOMCODESEQUENCEITEM conceptName{};
  tagDICOMCODESEQUENCEITEM conceptCode{};
  tagDICOMCODESEQUENCEITEM units{};
};

// 0 when the record and the entries it gives carry the right sizes, 213 otherwise; 9 for a
// record with neither a text nor a concept name.
uint16_t CheckAnnotation(const tagDICOMWAVEFORMANNOTATION &annotation);
// With a text only the text, otherwise the concept name and then the concept code or else the
// numeric values; the units; the temporal range type with the first referenced values given
// (sample positions, time offsets, date-times), none and no type when the type is outside 1 to
// 6 or no values are given; the annotation group number. False when an element cannot be set.
bool WriteAnnotation(VDicomDS &ds, presentation::InsertionGuard &guard, _DICOMELEMENT *item,
                     const tagDICOMWAVEFORMANNOTATION &annotation, Extension extension);
// The record of the item: the text, the numeric values, the group number, the type (compared
// without regard to case) and, with a type, the first present of the sample positions,
// date-times and time offsets, and the three coded entries.
void ReadAnnotation(VDicomDS &ds, _DICOMELEMENT *item, AnnotationView *view, Extension extension);

} // namespace vtdic::waveform

#endif
