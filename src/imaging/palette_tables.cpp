// Reading palette and lookup table data elements into 16-bit entries.
#include "imaging/palette_tables.h"

#include <algorithm>

#include "imaging/image_tags.h"

namespace vtdic::imaging {

bool ReadWords(VDicomDS &ds, _DICOMELEMENT *element, std::vector<uint16_t> &words) {
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH)
    return false;
  words.assign(element->length / 2, 0);
  return words.empty() || ds.GetBinaryValue(element, words.data(), 0, element->length / 2 * 2);
}

bool ReadSegments(VDicomDS &ds, _DICOMELEMENT *element, int32_t bits,
                  std::vector<uint16_t> &values) {
  if (bits != 8)
    return ReadWords(ds, element, values);
  // A table of one entry per byte: the packed layout of 8-bit entries.
  return element && element->length != VTDIC_UNDEFINED_LENGTH &&
         ReadPlainTable(ds, element, element->length, 8, values);
}

bool ReadPlainTable(VDicomDS &ds, _DICOMELEMENT *element, uint32_t entries, int32_t bits,
                    std::vector<uint16_t> &table) {
  table.assign(entries, 0);
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH)
    return false;
  const bool packed = bits == 8 && uint64_t{element->length} < uint64_t{entries} * 2;
  if (!packed) {
    std::vector<uint16_t> words;
    if (!ReadWords(ds, element, words))
      return false;
    const size_t count = std::min<size_t>(words.size(), entries);
    for (size_t i = 0; i < count; ++i)
      table[i] = bits == 8 ? static_cast<uint16_t>(words[i] & 0xFF) : words[i];
    return true;
  }
  // Two 8-bit entries per 16-bit word, the first in the low byte: the byte order of the file
  // is undone word by word, except for OB, whose bytes are the entries as they stand.
  std::vector<uint8_t> bytes(element->length);
  if (!bytes.empty() && !ds.GetBinaryValue(element, bytes.data(), 0, element->length))
    return false;
  const size_t count = std::min<size_t>(bytes.size(), entries);
  for (size_t i = 0; i < count; ++i) {
    if (element->vr == kVrOB) {
      table[i] = bytes[i];
    } else {
      const size_t word = i / 2 * 2;
      const uint16_t value =
          word + 1 < bytes.size() ? static_cast<uint16_t>(bytes[word] | bytes[word + 1] << 8)
                                  : bytes[word];
      table[i] = i % 2 ? static_cast<uint16_t>(value >> 8) : static_cast<uint16_t>(value & 0xFF);
    }
  }
  return true;
}

} // namespace vtdic::imaging
