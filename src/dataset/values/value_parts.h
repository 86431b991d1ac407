// The parts of a value's text split once: an operation that goes through the values by index
// and needs the text of some of them (ranges, integers beyond 32 bits) reads and splits the
// text on the first such value, not once per value.
#ifndef VTDIC_DATASET_VALUES_VALUE_PARTS_H
#define VTDIC_DATASET_VALUES_VALUE_PARTS_H

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/values/value_forms.h"

namespace vtdic {

class ValueParts {
public:
  // The index-th part of the text; `read(std::string *)` fills in the text on first use. False
  // when the text cannot be read or has fewer parts.
  template <typename Read> bool At(uint32_t index, std::string_view *part, Read read) {
    if (!m_tried) {
      m_tried = true;
      m_split = read(&m_text) && Split();
    }
    if (!m_split || index >= m_parts.size())
      return false;
    *part = m_parts[index];
    return true;
  }

private:
  bool Split() {
    try {
      Parts parts(m_text);
      for (std::string_view part; parts.Next(&part);)
        m_parts.push_back(part);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  std::string m_text;
  std::vector<std::string_view> m_parts;
  bool m_tried = false;
  bool m_split = false;
};

} // namespace vtdic

#endif
