/*
 * Turns a waveform annotation record into the elements of a sequence item and back.
 * CheckAnnotation vets the record sizes and the minimum content and belongs before
 * WriteAnnotation, which assumes both. Writing goes through the caller's InsertionGuard and
 * reports failure with false, so the caller decides whether to commit. Reading fills an
 * AnnotationView, whose record points partly into the view itself and partly to values obtained
 * from the data set, so both must outlive any use of the record.
 */
#include "waveform/annotation_elements.h"

#include <strings.h>

#include "waveform/defined_terms.h"
#include "waveform/waveform_tags.h"

namespace vtdic::waveform {
namespace {

using presentation::ChildWithTag;
using presentation::InsertionGuard;

// Builds a sequence holding a single item for the entry. Each step needs the one before it, so a
// failed insertion ends in false without calling WriteCode.
bool WriteCodeSequence(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item, uint32_t tag,
                       const tagDICOMCODESEQUENCEITEM &entry, Extension extension) {
  _DICOMELEMENT *sequence = guard.Insert(item, tag);
  _DICOMELEMENT *codeItem = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
  return codeItem && WriteCode(ds, guard, codeItem, entry, extension);
}

// Inserts the element and hands it to the setter, which is not called when the insertion failed.
// The setter is a parameter because the value kinds go through different write calls.
template <typename Setter>
bool WriteValues(InsertionGuard &guard, _DICOMELEMENT *item, uint32_t tag, Setter setter) {
  _DICOMELEMENT *element = guard.Insert(item, tag);
  return element && setter(element);
}

// Writes the range type and one kind of referenced values. An unusable combination is not an
// error: type 3 with a count of 0 returns true and writes nothing, so a type never stands in the
// item without values being attempted.
bool WriteReferencedValues(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item,
                           const tagDICOMWAVEFORMANNOTATION &annotation) {
  const uint16_t type = annotation.temporalRangeType;
  const uint32_t count = annotation.referencedValueCount;
  const bool anyGiven = annotation.referencedSamplePositions || annotation.referencedTimeOffsets ||
                        annotation.referencedDateTimes;
  if (type < 1 || type > kTemporalCount || count == 0 || !anyGiven)
    return true;
  // Types count from 1 and the names from 0, so type 1 takes kTemporalNames[0]; the range check
  // above keeps the index inside the table.
  if (!presentation::Write(ds, guard.Insert(item, kTemporalRangeType), kTemporalNames[type - 1]))
    return false;
  // Each branch returns, so with several pointers set the positions win over the offsets and the
  // offsets over the date-times.
  if (annotation.referencedSamplePositions)
    return WriteValues(guard, item, kReferencedSamplePositions, [&](_DICOMELEMENT *element) {
      // The cast reinterprets the same 32 bits for the signed overload: 4294967295 passes as -1,
      // and ReadReferencedValues casts it back.
      return presentation::Write(
          ds, element, reinterpret_cast<const int32_t *>(annotation.referencedSamplePositions),
          count);
    });
  if (annotation.referencedTimeOffsets)
    return WriteValues(guard, item, kReferencedTimeOffsets, [&](_DICOMELEMENT *element) {
      return ds.SetDoubleValue(element, annotation.referencedTimeOffsets, count) != 0;
    });
  return WriteValues(guard, item, kReferencedDateTimes, [&](_DICOMELEMENT *element) {
    return ds.SetDateTimeValue(element, annotation.referencedDateTimes, count) != 0;
  });
}

// An undefined length marks content made of items, not a plain value, so it is excluded although
// it is not 0.
bool HasValue(const _DICOMELEMENT *element) {
  return element && element->length != 0 && element->length != VTDIC_UNDEFINED_LENGTH;
}

// Returns the table index plus one, so a match at index 2 gives 3; null or unknown text gives 0,
// which makes ReadAnnotation skip the referenced values.
uint16_t TemporalType(const char *text) {
  for (uint16_t i = 0; text && i < kTemporalCount; ++i)
    if (strcasecmp(text, kTemporalNames[i]) == 0)
      return static_cast<uint16_t>(i + 1);
  return 0;
}

// The referenced values of a type: the first of the three kinds present, all its values.
void ReadReferencedValues(VDicomDS &ds, _DICOMELEMENT *item, tagDICOMWAVEFORMANNOTATION &record) {
  // Presence alone decides, not content: an empty positions element still hides the date-times and
  // gives a count of 0. The order differs from that of the writer, which does not matter for items
  // it wrote, as they hold a single kind.
  if (_DICOMELEMENT *positions = ChildWithTag(ds, item, kReferencedSamplePositions)) {
    record.referencedValueCount = HasValue(positions) ? ds.GetCountValue(positions) : 0;
    record.referencedSamplePositions =
        record.referencedValueCount
            ? reinterpret_cast<uint32_t *>(ds.GetLongValue(positions, 0, VTDIC_ALL_VALUES))
            : nullptr;
  } else if (_DICOMELEMENT *dateTimes = ChildWithTag(ds, item, kReferencedDateTimes)) {
    record.referencedValueCount = HasValue(dateTimes) ? ds.GetCountValue(dateTimes) : 0;
    record.referencedDateTimes =
        record.referencedValueCount ? ds.GetDateTimeValue(dateTimes, 0, VTDIC_ALL_VALUES) : nullptr;
  } else if (_DICOMELEMENT *offsets = ChildWithTag(ds, item, kReferencedTimeOffsets)) {
    record.referencedValueCount = HasValue(offsets) ? ds.GetCountValue(offsets) : 0;
    record.referencedTimeOffsets =
        record.referencedValueCount ? ds.GetDoubleValue(offsets, 0, VTDIC_ALL_VALUES) : nullptr;
  }
  // Covers a getter that returned null after the count was taken: a nonzero count must come with a
  // pointer.
  if (!record.referencedSamplePositions && !record.referencedDateTimes &&
      !record.referencedTimeOffsets)
    record.referencedValueCount = 0;
}

// Returns the entry it filled, or null without touching it when there is no item, so the record's
// pointer doubles as the presence flag.
tagDICOMCODESEQUENCEITEM *ReadCodeSequence(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag,
                                           tagDICOMCODESEQUENCEITEM *entry, Extension extension) {
  _DICOMELEMENT *codeItem = FirstItemOf(ds, item, tag);
  if (!codeItem)
    return nullptr;
  ReadCode(ds, codeItem, entry, extension);
  return entry;
}

} // namespace

// The record's own size is checked first, because the fields after it can be relied on only when
// the layout matches. Entries that are null are skipped.
uint16_t CheckAnnotation(const tagDICOMWAVEFORMANNOTATION &annotation) {
  if (annotation.size != VTDIC_WAVEFORMANNOTATION_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  for (const tagDICOMCODESEQUENCEITEM *entry :
       {annotation.conceptName, annotation.conceptCode, annotation.measurementUnits})
    if (entry && entry->size != VTDIC_CODESEQUENCEITEM_SIZE)
      return VTDIC_ERR_RECORD_SIZE;
  if (!annotation.unformattedText && !annotation.conceptName)
    return VTDIC_ERR_ARGUMENT;
  return VTDIC_OK;
}

// Adds elements with Insert and not FindOrInsert, so it is meant for a new item. On false some
// elements may already be in place, and the caller must not commit the guard.
bool WriteAnnotation(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item,
                     const tagDICOMWAVEFORMANNOTATION &annotation, Extension extension) {
  // A text excludes the rest of this chain: concept name, concept code and numeric values are
  // ignored when both are given. The units further down are written either way.
  if (annotation.unformattedText) {
    if (!presentation::Write(ds, guard.Insert(item, kUnformattedText), annotation.unformattedText))
      return false;
  } else if (annotation.conceptName) {
    if (!WriteCodeSequence(ds, guard, item, kConceptName, *annotation.conceptName, extension))
      return false;
    // The code takes precedence over numeric values. With neither, the concept name stands alone,
    // and that is still a success.
    if (annotation.conceptCode) {
      if (!WriteCodeSequence(ds, guard, item, kConceptCode, *annotation.conceptCode, extension))
        return false;
    } else if (annotation.numericValues && annotation.numericValueCount &&
               !WriteValues(guard, item, kNumericValue, [&](_DICOMELEMENT *element) {
                 return ds.SetDoubleValue(element, annotation.numericValues,
                                          annotation.numericValueCount) != 0;
               })) {
      return false;
    }
  }
  if (annotation.measurementUnits && !WriteCodeSequence(ds, guard, item, kMeasurementUnits,
                                                        *annotation.measurementUnits, extension))
    return false;
  if (!WriteReferencedValues(ds, guard, item, annotation))
    return false;
  // The number is passed by pointer so that null can mean "none", while a given 0 is written.
  if (annotation.annotationGroupNumber) {
    // Keeps the 16 bits for the signed overload: 40000 becomes -25536 and is read back as 40000.
    const int16_t number = static_cast<int16_t>(*annotation.annotationGroupNumber);
    if (!presentation::Write(ds, guard.Insert(item, kAnnotationGroupNumber), &number, 1))
      return false;
  }
  return true;
}

// Resets the view and fills it from the item. The record then points at the view's own text and
// entries, so a view that is copied or moved would carry pointers to the old one; keep it in place
// while the record is in use.
void ReadAnnotation(VDicomDS &ds, _DICOMELEMENT *item, AnnotationView *view, Extension extension) {
  *view = AnnotationView{};
  view->item = item;
  tagDICOMWAVEFORMANNOTATION &record = view->record;
  record.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  if (const char *text = presentation::ChildString(ds, item, kUnformattedText)) {
    view->text = text;
    // Works on the copy, so the stored value stays as it is. Every trailing space goes, not just
    // one; a text of blanks becomes empty, but unformattedText is still not null.
    while (!view->text.empty() && view->text.back() == ' ')
      view->text.pop_back();
    record.unformattedText = view->text.data();
  }
  // An empty element is treated like a missing one; if the values cannot be fetched the count
  // returns to 0 so that it matches the null pointer.
  if (_DICOMELEMENT *numbers = ChildWithTag(ds, item, kNumericValue); HasValue(numbers)) {
    record.numericValueCount = ds.GetCountValue(numbers);
    record.numericValues = ds.GetDoubleValue(numbers, 0, VTDIC_ALL_VALUES);
    if (!record.numericValues)
      record.numericValueCount = 0;
  }
  if (_DICOMELEMENT *number = ChildWithTag(ds, item, kAnnotationGroupNumber); HasValue(number))
    record.annotationGroupNumber = reinterpret_cast<uint16_t *>(ds.GetShortValue(number, 0, 1));
  // Needed before the referenced values: with an unknown range type they are left out, even if the
  // item has them.
  record.temporalRangeType = TemporalType(presentation::ChildString(ds, item, kTemporalRangeType));
  if (record.temporalRangeType)
    ReadReferencedValues(ds, item, record);
  record.conceptName = ReadCodeSequence(ds, item, kConceptName, &view->conceptName, extension);
  record.conceptCode = ReadCodeSequence(ds, item, kConceptCode, &view->conceptCode, extension);
  record.measurementUnits = ReadCodeSequence(ds, item, kMeasurementUnits, &view->units, extension);
}

} // namespace vtdic::waveform
