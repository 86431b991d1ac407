/*
 * Keeps single optional values as root elements of a data set, where the existence of the element
 * is itself the flag for being present. Each setter hands SetOrRemove a small function that stores
 * its type of value, while SetOrRemove does the lookup, insertion, removal and undo. The numeric
 * getters report presence by their result and read an empty element as 0. Sample values add one
 * layer, passing through ToWord and FromWord on their way to and from a 16-bit word.
 */
#include "waveform/optional_values.h"

#include <cmath>

#include "presentation/element_access.h"
#include "waveform/sample_narrowing.h"
#include "waveform/waveform_tags.h"

namespace vtdic::waveform {
namespace {

using presentation::RootElement;

// Inserts or replaces through store, or removes the element: the common shape of the
// optional setters. A new element that refuses its value goes away again.
template <typename Store>
unsigned int SetOrRemove(VDicomDS &ds, uint32_t tag, uint16_t vr, unsigned int present,
                         Store store) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  // Removing an element that is not there also counts as success.
  if (!present) {
    if (element)
      ds.DeleteElement(element);
    return 1;
  }
  // Remembered so that a refused value deletes only an element made by this call; one that was
  // there before stays.
  const bool inserted = element == nullptr;
  if (inserted)
    element = ds.InsertElement(nullptr, 0, tag, vr, 0, 0);
  if (!element)
    return 0;
  if (!store(element)) {
    if (inserted)
      ds.DeleteElement(element);
    return 0;
  }
  ds.FreeValue(element);
  return 1;
}

// The undefined length is a marker and not a byte count, so it is treated like an empty element
// and no value is read.
bool HasValue(const _DICOMELEMENT *element) {
  return element->length != 0 && element->length != VTDIC_UNDEFINED_LENGTH;
}

} // namespace

_DICOMELEMENT *RootElementOrNew(VDicomDS &ds, uint32_t tag, uint16_t vr) {
  if (_DICOMELEMENT *element = RootElement(ds, tag))
    return element;
  return ds.InsertElement(nullptr, 0, tag, vr, 0, 0);
}

unsigned int SetOptionalDouble(VDicomDS &ds, uint32_t tag, unsigned int present, double value) {
  return SetOrRemove(ds, tag, kVrDS, present, [&](_DICOMELEMENT *element) {
    // The finite test comes first, so a NaN is never handed to SetDoubleValue.
    return std::isfinite(value) && ds.SetDoubleValue(element, &value, 1) != 0; // DS: finite
  });
}

unsigned int GetOptionalDouble(VDicomDS &ds, uint32_t tag, double *value) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  if (!element)
    return 0;
  // A null pointer asks only whether the element is there. When the element is absent, the
  // caller's variable is left untouched.
  if (value) {
    ds.FreeValue(element);
    const double *values = HasValue(element) ? ds.GetDoubleValue(element, 0, 1) : nullptr;
    *value = values ? values[0] : 0.0;
  }
  return 1;
}

unsigned int SetOptionalLong(VDicomDS &ds, uint32_t tag, uint16_t vr, unsigned int present,
                             int32_t value) {
  return SetOrRemove(ds, tag, vr, present, [&](_DICOMELEMENT *element) {
    return ds.SetLongValue(element, &value, 1) != 0;
  });
}

unsigned int GetOptionalLong(VDicomDS &ds, uint32_t tag, int32_t *value) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  if (!element)
    return 0;
  if (value) {
    ds.FreeValue(element);
    const int32_t *values = HasValue(element) ? ds.GetLongValue(element, 0, 1) : nullptr;
    *value = values ? values[0] : 0;
  }
  return 1;
}

unsigned int SetOptionalWord(VDicomDS &ds, uint32_t tag, unsigned int present, uint16_t value) {
  return SetOrRemove(ds, tag, kVrOW, present, [&](_DICOMELEMENT *element) {
    return ds.SetBinaryValue(element, &value, sizeof value) != 0;
  });
}

unsigned int GetOptionalWord(VDicomDS &ds, uint32_t tag, uint16_t *value) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  if (!element)
    return 0;
  // Set to 0 before reading, so an empty element gives 0.
  if (value) {
    *value = 0;
    if (HasValue(element))
      ds.GetBinaryValue(element, value, sizeof *value);
  }
  return 1;
}

unsigned int SetOptionalSample(VDicomDS &ds, uint32_t tag, unsigned int present, int32_t value,
                               uint16_t interpretation, bool padding) {
  // The value is narrowed even when present is 0, but the word is then ignored.
  return SetOptionalWord(ds, tag, present, ToWord(value, interpretation, padding));
}

unsigned int GetOptionalSample(VDicomDS &ds, uint32_t tag, uint16_t interpretation,
                               int32_t *value) {
  uint16_t word = 0;
  const unsigned int present = GetOptionalWord(ds, tag, &word);
  // Widened only when the element is there, so an absent one leaves the caller's value unchanged.
  if (present && value)
    *value = FromWord(word, interpretation);
  return present;
}

unsigned int SetOptionalText(VDicomDS &ds, uint32_t tag, uint16_t vr, const char *text) {
  // Only a null pointer removes the element; an empty string is still passed on to be stored.
  return SetOrRemove(ds, tag, vr, text != nullptr, [&](_DICOMELEMENT *element) {
    return ds.SetStringValue(element, text, 1) != 0;
  });
}

char *GetOptionalText(VDicomDS &ds, uint32_t tag) {
  return presentation::FirstString(ds, RootElement(ds, tag));
}

} // namespace vtdic::waveform
