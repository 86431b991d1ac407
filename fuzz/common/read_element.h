// What the harnesses do to every element they reach: each typed getter on its first values,
// all values at once, the raw bytes and the display text. Nothing is checked here; the
// sanitizers watch every read.
#ifndef FUZZ_COMMON_READ_ELEMENT_H
#define FUZZ_COMMON_READ_ELEMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

namespace fuzzcommon {

// Values beyond this index of one element are not read one by one (a walk stays fast).
constexpr uint32_t kMaxValues = 16;

inline void readElement(VDicomDS &ds, _DICOMELEMENT *element) {
  const uint32_t n = ds.GetCountValue(element);
  for (uint32_t i = 0; i < n && i < kMaxValues; ++i) {
    ds.GetCharValue(element, i, 1);
    ds.GetShortValue(element, i, 1);
    ds.GetLongValue(element, i, 1);
    ds.GetFloatValue(element, i, 1);
    ds.GetDoubleValue(element, i, 1);
    ds.GetStringValue(element, i, 1);
    ds.GetAgeValue(element, i, 1);
    ds.GetDateValue(element, i, 1);
    ds.GetTimeValue(element, i, 1);
    ds.GetDateTimeValue(element, i, 1);
    _VALUEDATERANGE dates;
    _VALUETIMERANGE times;
    _VALUEDATETIMERANGE dateTimes;
    ds.GetDateRangeValue(element, i, &dates);
    ds.GetTimeRangeValue(element, i, &times);
    ds.GetDateTimeRangeValue(element, i, &dateTimes);
    int64_t wide;
    ds.GetLong64Value(element, &wide, i, 1);
  }
  // All values at once, the way a caller reading a whole array does.
  ds.GetCharValue(element, 0, VTDIC_ALL_VALUES);
  ds.GetDoubleValue(element, 0, VTDIC_ALL_VALUES);
  std::vector<uint8_t> bytes(element->length == VTDIC_UNDEFINED_LENGTH ? 0 : element->length);
  if (!bytes.empty())
    ds.GetBinaryValue(element, bytes.data(), static_cast<uint32_t>(bytes.size()));
  const uint32_t textSize = ds.GetConvertValue(element, nullptr);
  if (textSize) {
    std::string text(textSize, '\0');
    ds.GetConvertValue(element, text.data());
  }
}

} // namespace fuzzcommon

#endif
