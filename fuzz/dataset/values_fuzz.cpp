// Arbitrary bytes as the value of an element of some VR, in either byte order, then every way
// of reading it, and the same bytes as display text to parse back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

#include "common/read_element.h"
#include "dataset/tree/internals.h"

namespace {

constexpr uint16_t kVrs[] = {
    VTDIC_VR_CODE('A', 'E'), VTDIC_VR_CODE('A', 'S'), VTDIC_VR_CODE('A', 'T'),
    VTDIC_VR_CODE('C', 'S'), VTDIC_VR_CODE('D', 'A'), VTDIC_VR_CODE('D', 'S'),
    VTDIC_VR_CODE('D', 'T'), VTDIC_VR_CODE('F', 'D'), VTDIC_VR_CODE('F', 'L'),
    VTDIC_VR_CODE('I', 'S'), VTDIC_VR_CODE('L', 'O'), VTDIC_VR_CODE('L', 'T'),
    VTDIC_VR_CODE('O', 'B'), VTDIC_VR_CODE('O', 'F'), VTDIC_VR_CODE('O', 'W'),
    VTDIC_VR_CODE('P', 'N'), VTDIC_VR_CODE('S', 'H'), VTDIC_VR_CODE('S', 'L'),
    VTDIC_VR_CODE('S', 'S'), VTDIC_VR_CODE('S', 'T'), VTDIC_VR_CODE('T', 'M'),
    VTDIC_VR_CODE('U', 'I'), VTDIC_VR_CODE('U', 'L'), VTDIC_VR_CODE('U', 'N'),
    VTDIC_VR_CODE('U', 'S'), VTDIC_VR_CODE('U', 'T'), VTDIC_VR_CODE('X', 'X')};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 4096)
    return 0;
  const uint16_t vr = kVrs[data[0] % (sizeof kVrs / sizeof kVrs[0])];
  const bool bigEndian = data[1] & 1;
  const uint32_t count = (data[1] >> 1) % 8;
  const std::string value(reinterpret_cast<const char *>(data + 2), size - 2);

  VDicomDS ds;
  if (bigEndian)
    VDicomDSInternals::SetFlags(ds, VTDIC_DS_PART10 | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, 0x00291010, vr, 0, 0);
  ds.SetBinaryValue(element, value.data(), static_cast<uint32_t>(value.size()));

  fuzzcommon::readElement(ds, element);
  const uint32_t n = ds.GetCountValue(element);
  std::vector<uint8_t> converted(64);
  for (int16_t type = 0; type <= 4; ++type)
    ds.FindGetValue(nullptr, 0x00291010, converted.data(), count, 8, type);
  // The element's own text parsed back.
  const uint32_t textSize = ds.GetConvertValue(element, nullptr);
  if (textSize) {
    std::string text(textSize, '\0');
    ds.GetConvertValue(element, text.data());
    ds.SetConvertValue(element, text.c_str(), n);
  }
  // The bytes as display text (up to the first NUL), count values asked for.
  ds.SetConvertValue(element, value.c_str(), count);
  ds.FindSetValue(nullptr, 0x00291010, value.data(), static_cast<uint32_t>(value.size() / 8), 4);
  return 0;
}
