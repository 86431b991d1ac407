// Loading a test's bytes from memory, the flags a data set ends with, and element values as
// bytes.
#ifndef VTDIC_TESTS_READWRITE_LOAD_BYTES_H
#define VTDIC_TESTS_READWRITE_LOAD_BYTES_H

#include <cstdint>
#include <string>

#include <vtdic/dataset.h>

namespace rw {

inline uint16_t Load(VDicomDS &ds, const std::string &bytes, uint16_t flags) {
  return ds.LoadDSMemory(reinterpret_cast<const uint8_t *>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()), flags);
}

inline uint16_t FlagsOf(VDicomDS &ds) {
  uint16_t flags;
  ds.GetInfoDS(nullptr, &flags);
  return flags;
}

// The value's bytes in the data set's order; "<none>" for no element or a container.
inline std::string ValueOf(VDicomDS &ds, _DICOMELEMENT *element) {
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH)
    return "<none>";
  std::string value(element->length, '\0');
  if (element->length)
    ds.GetBinaryValue(element, value.data(), element->length);
  return value;
}

// The value of the root-level element with the tag.
inline std::string RootValue(VDicomDS &ds, uint32_t tag) {
  return ValueOf(ds, ds.FindFirstElement(nullptr, tag, 1));
}

} // namespace rw

#endif
