// Small data sets for the presentation state tests: images with their UIDs, and value readers.
#ifndef VTDIC_TESTS_PRESENTATION_FIXTURES_H
#define VTDIC_TESTS_PRESENTATION_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

namespace pstest {

inline _DICOMELEMENT *SetRootString(VDicomDS &ds, uint32_t tag, const char *text) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1);
  if (!element)
    element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  if (element)
    ds.SetStringValue(element, text, 1);
  return element;
}

// An image data set that names its SOP class and instance, its series and (unless empty) its
// study.
inline void MakeImage(VDicomDS &image, const char *instance, const char *series,
                      const char *study, const char *sopClass = "1.2.840.10008.5.1.4.1.1.7") {
  if (*sopClass)
    SetRootString(image, 0x00080016, sopClass);
  SetRootString(image, 0x00080018, instance);
  SetRootString(image, 0x0020000E, series);
  if (*study)
    SetRootString(image, 0x0020000D, study);
}

inline std::string StringOf(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  _DICOMELEMENT *first = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  _DICOMELEMENT *element = first ? ds.FindFirstElement(first, tag, 1) : nullptr;
  const char *text = element && element->length ? ds.GetStringValue(element, 0, 1) : nullptr;
  return text ? text : "";
}

inline _DICOMELEMENT *Child(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  _DICOMELEMENT *first = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  return first ? ds.FindFirstElement(first, tag, 1) : nullptr;
}

// The tags of the children of an element, or of the root level.
inline std::vector<uint32_t> Tags(VDicomDS &ds, _DICOMELEMENT *parent) {
  std::vector<uint32_t> tags;
  for (_DICOMELEMENT *e = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
       e; e = ds.GetNextElement(e, 1, 1))
    tags.push_back(e->tag);
  return tags;
}

// A record of the given type with its size filled in.
template <class Record> Record Sized(uint32_t size) {
  Record record = {};
  record.size = size;
  return record;
}

} // namespace pstest

#endif
