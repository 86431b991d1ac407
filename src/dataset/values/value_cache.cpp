// VDicomDS: the per-element cache of parsed values.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/allocator.h"
#include "dataset/storage/byte_order.h"
#include "dataset/tree/codes.h"
#include "dataset/tree/element_link.h"
#include "dataset/values/number_text.h"
#include "dataset/values/parsed_buffer.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// The parsed strings of a list VR lie end to end; after them, at a 4-byte boundary, a table
// gives where each one starts, so that every string is found at once.
size_t StringTableOffset(size_t textSize) { return (textSize + 1 + 3) & ~size_t{3}; }

// Builds the parsed form of a list value from its text.
void *ParseList(ParsedForm form, std::string_view text, uint32_t parts) {
  size_t size = 0;
  switch (form) {
  case ParsedForm::kAges:
    size = parts * sizeof(_VALUEAGE);
    break;
  case ParsedForm::kDates:
    size = parts * sizeof(_VALUEDATE);
    break;
  case ParsedForm::kTimes:
    size = parts * sizeof(_VALUETIME);
    break;
  case ParsedForm::kDateTimes:
    size = parts * sizeof(_VALUEDATETIME);
    break;
  case ParsedForm::kDoubles:
    size = parts * sizeof(double);
    break;
  case ParsedForm::kIntegers:
    size = parts * sizeof(int32_t);
    break;
  default:
    size = StringTableOffset(text.size()) + size_t{parts} * sizeof(uint32_t);
    break; // the trimmed parts, each with its NUL, and the table of their starts
  }
  auto *values = static_cast<uint8_t *>(AllocateParsed(size));
  if (!values)
    return nullptr;
  char *strings = reinterpret_cast<char *>(values);
  auto *starts = reinterpret_cast<uint32_t *>(values + StringTableOffset(text.size()));
  Parts split(text);
  for (uint32_t index = 0; index < parts; ++index) {
    std::string_view part;
    split.Next(&part);
    // A NUL ends a part: it is the padding of UI values, and no string can hold one.
    part = TrimSpaces(part.substr(0, part.find('\0')));
    switch (form) {
    case ParsedForm::kAges:
      reinterpret_cast<_VALUEAGE *>(values)[index] = ParseAge(part);
      break;
    case ParsedForm::kDates:
      reinterpret_cast<_VALUEDATE *>(values)[index] = ParseDate(part);
      break;
    case ParsedForm::kTimes:
      reinterpret_cast<_VALUETIME *>(values)[index] = ParseTime(part);
      break;
    case ParsedForm::kDateTimes:
      reinterpret_cast<_VALUEDATETIME *>(values)[index] = ParseDateTime(part);
      break;
    case ParsedForm::kDoubles:
      ParseDecimal(part, &reinterpret_cast<double *>(values)[index]);
      break;
    case ParsedForm::kIntegers:
      reinterpret_cast<int32_t *>(values)[index] = ParseInteger32(part);
      break;
    default:
      starts[index] = static_cast<uint32_t>(strings - reinterpret_cast<char *>(values));
      std::memcpy(strings, part.data(), part.size());
      strings += part.size() + 1;
      break;
    }
  }
  return values;
}

} // namespace

// Parsed lazily: a binary value is only counted until a getter needs its values.
bool VDicomDS::GetTypeValue(_DICOMELEMENT *element) {
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH)
    return false;
  const ParsedForm form = FormOf(element->vr);
  const uint16_t unit = VDicomVR::GetUnitSize(element->vr);
  if (element->valueCount != kValueCountUnknown &&
      (element->values || element->valueCount == 0 || form != ParsedForm::kBytes))
    return true;
  if (element->length == 0) {
    element->valueCount = 0;
    return true;
  }
  // Binary values were counted without being read, or are read now; either way at most the
  // counted units are kept, so later access stays inside the buffer.
  const uint32_t count =
      element->valueCount != kValueCountUnknown ? element->valueCount : element->length / unit;
  const uint64_t wanted = form == ParsedForm::kBytes ? uint64_t{count} * unit : element->length;
  const uint32_t readable = static_cast<uint32_t>(std::min<uint64_t>(wanted, element->length));
  auto *bytes = static_cast<char *>(AllocateParsed(wanted + 1));
  if (!bytes)
    return false;
  if (readable && !GetFileBinaryValue(element, bytes, 0, readable)) {
    FreeParsed(bytes);
    return false;
  }
  void *values = bytes;
  uint32_t parsedCount = count;
  if (form == ParsedForm::kBytes) {
    if (element->vr == kVrAT) // each unit becomes one tag, group in the high half
      for (uint32_t i = 0; i < count; ++i) {
        uint16_t halves[2];
        std::memcpy(halves, bytes + i * 4, 4);
        const uint32_t tag = uint32_t{halves[0]} << 16 | halves[1];
        std::memcpy(bytes + i * 4, &tag, 4);
      }
  } else if (form == ParsedForm::kText) {
    parsedCount = 1;
  } else {
    std::string_view text(bytes, readable);
    parsedCount = 1 + static_cast<uint32_t>(std::count(text.begin(), text.end(), '\\'));
    values = ParseList(form, text, parsedCount);
    FreeParsed(bytes);
    if (!values)
      return false;
  }
  FreeParsed(element->values);
  element->values = values;
  element->valueCount = parsedCount;
  return true;
}

uint32_t VDicomDS::GetCountValue(_DICOMELEMENT *element) {
  if (!element || IsForeign(element) || element->length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  if (element->valueCount != kValueCountUnknown)
    return element->valueCount;
  // Counting a binary value needs no read: pixel data is not loaded to be counted.
  if (FormOf(element->vr) == ParsedForm::kBytes)
    return element->valueCount = element->length / VDicomVR::GetUnitSize(element->vr);
  return GetTypeValue(element) ? element->valueCount : 0;
}

void VDicomDS::FreeValue(_DICOMELEMENT *element) {
  if (!element || IsForeign(element))
    return;
  FreeParsed(element->values);
  element->values = nullptr;
  element->valueCount = kValueCountUnknown;
}

void *VDicomDS::TypedValues(_DICOMELEMENT *element, int type, uint32_t index, uint32_t count,
                            uint32_t valueSize) {
  if (!element || IsForeign(element) || !AcceptsVR(type, element->vr) || !GetTypeValue(element))
    return nullptr;
  const uint32_t present = element->valueCount;
  if (index >= present || (count != kAllValues && count > present - index))
    return nullptr;
  const uint64_t last = count == kAllValues ? present : uint64_t{index} + count;
  auto *values = static_cast<char *>(element->values);
  const size_t size = ParsedSize(values);
  if (type != kTypeString)
    return last * valueSize <= size ? values + uint64_t{index} * valueSize : nullptr;
  // The one string of LT, ST and UT; for list VRs the table after the strings says where the
  // index-th starts. Every string ends in a NUL inside the buffer.
  if (FormOf(element->vr) != ParsedForm::kStrings)
    return size ? values : nullptr;
  const uint64_t table = uint64_t{present} * sizeof(uint32_t);
  if (table > size)
    return nullptr;
  uint32_t at;
  std::memcpy(&at, values + (size - table) + uint64_t{index} * sizeof(uint32_t), sizeof at);
  return at < size - table ? values + at : nullptr;
}
