// A data set as text, one line per element in pre-order: level, tag, VR, length and the
// value's bytes in native order. Two data sets with equal dumps hold the same elements.
#ifndef VTDIC_TEST_TREE_DUMP_H
#define VTDIC_TEST_TREE_DUMP_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

namespace rw {

inline std::string Hex(const std::string &bytes) {
  std::string text;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    text += pair;
  }
  return text;
}

inline void DumpLevel(VDicomDS &ds, _DICOMELEMENT *element, unsigned level,
                      std::vector<std::string> &lines) {
  for (; element; element = ds.GetNextElement(element, 1, 1)) {
    char head[64];
    std::snprintf(head, sizeof head, "%u %04X,%04X %c%c ", level, element->tag >> 16,
                  element->tag & 0xFFFF, element->vr >> 8, element->vr & 0xFF);
    std::string line = head;
    if (element->length == VTDIC_UNDEFINED_LENGTH) {
      lines.push_back(line + "children");
      DumpLevel(ds, ds.GetChildElement(element, 1), level + 1, lines);
      continue;
    }
    std::string value(element->length, '\0');
    if (element->length && !ds.GetBinaryValue(element, value.data(), element->length))
      value = "<unreadable>";
    lines.push_back(line + std::to_string(element->length) + " " + Hex(value));
  }
}

inline std::vector<std::string> Dump(VDicomDS &ds) {
  std::vector<std::string> lines;
  DumpLevel(ds, ds.GetFirstElement(nullptr, 1, 1), 0, lines);
  return lines;
}

// FNV-1a 64 of a dump's lines, each ended by a newline, as 16 hex digits: a short name for a
// whole tree in a file of expectations.
inline std::string Digest(const std::vector<std::string> &lines) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const std::string &line : lines)
    for (const unsigned char byte : line + "\n")
      hash = (hash ^ byte) * 0x100000001B3u;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIX64, hash);
  return digits;
}

} // namespace rw

#endif
