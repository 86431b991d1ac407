#include "reader_fuzz.h"

#include "common/read_element.h"

#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/file.h>

namespace fuzzreader {
namespace {

constexpr uint16_t kFlagBits[8] = {
    VTDIC_DS_PART10,
    VTDIC_DS_RAW,
    VTDIC_DS_LITTLE_ENDIAN,
    VTDIC_DS_BIG_ENDIAN,
    VTDIC_DS_IMPLICIT_VR,
    VTDIC_DS_EXPLICIT_VR,
    VTDIC_DS_VALUES_COPIED | VTDIC_DS_KEEP_PIXEL_DATA,
    VTDIC_DS_DEFLATED | VTDIC_DS_ELEMENT_OFFSETS,
};

// Every element of the tree in pre-order, every way of reading it.
void walk(VDicomDS &ds) {
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 0, 1); e; e = ds.GetNextElement(e, 0, 1))
    fuzzcommon::readElement(ds, e);
}

// Saves into memory with the flags and loads the bytes back; the reload must read what the
// writer wrote.
void saveAndReload(VDicomDS &ds, uint16_t saveFlags) {
  VDicomFile out;
  if (!out.Open(nullptr, kFileMemory | kFileRead | kFileWrite))
    return;
  if (ds.SaveDS(&out, saveFlags) != 0 || !out.GetMemory())
    return;
  const std::vector<uint8_t> saved(out.GetMemory(), out.GetMemory() + out.GetSize());
  VDicomDS again;
  if (again.LoadDSMemory(saved.data(), static_cast<uint32_t>(saved.size()), 0) == 0)
    walk(again);
}

} // namespace

uint16_t loadFlags(uint8_t selector) {
  uint16_t flags = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (selector & (1u << bit))
      flags |= kFlagBits[bit];
  return flags;
}

uint16_t loadInput(const uint8_t *data, size_t size, const Inspect &inspect) {
  if (size < 1 || size > kMaxInput)
    return 0;
  VDicomDS ds;
  const uint16_t flags = loadFlags(data[0]);
  const uint16_t result = ds.LoadDSMemory(data + 1, static_cast<uint32_t>(size - 1), flags);
  if (inspect)
    inspect(ds, ds.IsIncompleteDS() != 0);
  if (result != 0)
    return result;
  walk(ds);
  // The encoding the input was read in, then a second one with lengths of every kind.
  saveAndReload(ds, 0);
  saveAndReload(ds, VTDIC_DS_GROUP_LENGTHS | VTDIC_DS_DEFINED_LENGTHS |
                        ((data[0] & 1) ? VTDIC_DS_RAW : VTDIC_DS_NO_META));
  return result;
}

uint16_t copyInput(const uint8_t *data, size_t size, const Inspect &inspect) {
  if (size < 1 || size > kMaxInput)
    return 0;
  VDicomDS source;
  const uint16_t loaded = source.LoadDSMemory(data + 1, static_cast<uint32_t>(size - 1),
                                              loadFlags(data[0]));
  if (loaded != 0)
    return loaded;
  VDicomDS destination;
  const uint16_t result = destination.CopyDS(nullptr, &source, nullptr);
  if (inspect)
    inspect(destination, source.IsIncompleteDS() != 0);
  walk(destination);
  // A second copy merges into what the first one made.
  destination.CopyDS(nullptr, &source, nullptr);
  walk(destination);
  saveAndReload(destination, 0);
  return result;
}

} // namespace fuzzreader
