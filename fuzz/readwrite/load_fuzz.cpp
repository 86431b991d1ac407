// The first byte chooses load and save flags; the rest is the input. Whatever loads must save,
// and what is saved must load again with the same elements.
#include <cstdint>
#include <cstdlib>

#include <vtdic/dataset.h>

#include "dataset/transfer_syntax.h"

namespace {

constexpr uint16_t kLoadFlags[] = {0, VTDIC_DS_RAW, VTDIC_DS_PART10, VTDIC_DS_RAW | 0x0014,
                                   VTDIC_DS_RAW | 0x0028, VTDIC_DS_RAW | VTDIC_DS_DEFLATED,
                                   VTDIC_DS_VALUES_COPIED | VTDIC_DS_ELEMENT_OFFSETS, 0};
constexpr uint16_t kSaveFlags[] = {0x0126, 0x01A6, 0x0166, 0x0116, 0x012A, 0x2126, 0x0025, 0x00E5};

uint32_t CountBelow(VDicomDS &ds, _DICOMELEMENT *parent) {
  uint32_t count = 0;
  for (_DICOMELEMENT *e = ds.GetChildElement(parent, 1); e; e = ds.GetNextElement(e, 1, 1))
    count += 1 + CountBelow(ds, e);
  return count;
}

// Elements outside the root's meta group, which raw outputs leave out.
uint32_t CountElements(VDicomDS &ds) {
  uint32_t count = 0;
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 1, 1); e; e = ds.GetNextElement(e, 1, 1))
    if ((e->tag >> 16) != 0x0002)
      count += 1 + CountBelow(ds, e);
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > (1u << 20))
    return 0;
  const uint8_t choice = data[0];
  VDicomDS ds;
  if (ds.LoadDSMemory(data + 1, static_cast<uint32_t>(size - 1), kLoadFlags[choice & 7]) != 0)
    return 0;
  VDicomFile out;
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  const uint16_t saveFlags = kSaveFlags[(choice >> 3) & 7];
  if (ds.SaveDS(&out, saveFlags) != 0 || out.GetSize() == 0)
    return 0; // values too long for their length field, links without targets
  VDicomDS back;
  // Encapsulated pixel data is written in explicit VR little endian whatever is asked.
  const bool encapsulated = vtdic::TransferSyntaxOf(ds).Encapsulated();
  const uint16_t raw = (saveFlags & VTDIC_DS_RAW)
                           ? static_cast<uint16_t>(VTDIC_DS_RAW | (encapsulated ? 0x0024 : saveFlags & 0x203C))
                           : 0;
  // A raw explicit VR output loads again with every element. (Implicit VR cannot say that a
  // private element of undefined length holds fragments; file outputs gain meta elements.)
  // Big endian streams cannot tell group 0x0200 from group 0002, which is always written
  // little endian.
  bool ambiguous = false;
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 0, 1); e; e = ds.GetNextElement(e, 0, 1))
    ambiguous = ambiguous || (raw & VTDIC_DS_BIG_ENDIAN && (e->tag >> 16) == 0x0200);
  const bool explicitRaw = (saveFlags & VTDIC_DS_RAW) && (raw & VTDIC_DS_EXPLICIT_VR) && !ambiguous;
  if (explicitRaw && (back.LoadDSMemory(out.GetMemory(), out.GetSize(), raw) != 0 ||
                      CountElements(back) != CountElements(ds)))
    std::abort();
  return 0;
}
