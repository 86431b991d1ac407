// Helpers shared by the data set tests.
#ifndef VTDIC_TESTS_DATASET_TEST_UTIL_H
#define VTDIC_TESTS_DATASET_TEST_UTIL_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

#include "dataset/tree/element_link.h"

namespace testutil {

// The whole value as bytes (empty when it cannot be read).
inline std::string ValueOf(VDicomDS &ds, _DICOMELEMENT *element) {
  std::string bytes(element->length == VTDIC_UNDEFINED_LENGTH ? 0 : element->length, '\0');
  if (bytes.empty() || !ds.GetBinaryValue(element, bytes.data(), element->length))
    return {};
  return bytes;
}

inline bool SetValue(VDicomDS &ds, _DICOMELEMENT *element, const std::string &bytes) {
  return ds.SetBinaryValue(element, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

// Tags of the elements in a list, root level when parent is null.
inline std::vector<uint32_t> ChildTags(VDicomDS &ds, _DICOMELEMENT *parent) {
  std::vector<uint32_t> tags;
  _DICOMELEMENT *walk = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  for (; walk; walk = ds.GetNextElement(walk, 1, 1))
    tags.push_back(walk->tag);
  return tags;
}

// count parts made by part(index), joined with backslashes: a value of many parts.
template <typename Part> std::string Joined(uint32_t count, Part part) {
  std::string text;
  for (uint32_t i = 0; i < count; ++i)
    text += (i ? "\\" : "") + std::string(part(i));
  return text;
}

inline std::vector<uint32_t> SegmentLengths(const _DICOMELEMENT *element) {
  return std::vector<uint32_t>(element->segmentLengths,
                               element->segmentLengths + element->segmentCount);
}

} // namespace testutil

#endif
