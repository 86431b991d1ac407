// Loading a test's bytes from memory, and the flags a data set ends with.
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

} // namespace rw

#endif
