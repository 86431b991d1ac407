/*
 * Reads and writes the elements that describe lookup tables in a data set: their descriptors,
 * their entries, and plain text and number values. A null item stands for the root level, and the
 * writers look for an existing element first and insert one only when none is found. Descriptors
 * depend on more than their own three values, since the pixel representation, and for some tables
 * the rescale, decide whether the first mapped value is signed. A descriptor is read before its
 * table, because its entry count and bits per entry tell how to unpack the data.
 */
#include "imaging/lut_elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "imaging/image_tags.h"
#include "imaging/palette_tables.h"

namespace vtdic::imaging {

_DICOMELEMENT *RootElement(VDicomDS &ds, uint32_t tag) {
  return ds.FindFirstElement(nullptr, tag, 1);
}

_DICOMELEMENT *ItemElement(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag) {
  if (!item)
    return RootElement(ds, tag);
  // An item without children must give null here: passing a null start to FindFirstElement would
  // search the root and could return an element from outside the item.
  _DICOMELEMENT *first = ds.GetChildElement(item, 1);
  return first ? ds.FindFirstElement(first, tag, 1) : nullptr;
}

// The buffer is cleared first, so each early return leaves an empty string and the copy at the end
// is already terminated. The size must be at least 1, as size - 1 is the room for text.
void ReadElementText(VDicomDS &ds, _DICOMELEMENT *element, char *text, uint32_t size) {
  std::memset(text, 0, size);
  if (!element || element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
    return;
  std::string bytes(element->length, '\0');
  if (!ds.GetBinaryValue(element, bytes.data(), element->length))
    return;
  // Without a NUL, find gives npos and min keeps the full length. Cutting at the NUL comes first,
  // so that spaces padded before it are then at the end and get dropped.
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  while (!bytes.empty() && bytes.back() == ' ')
    bytes.pop_back();
  std::memcpy(text, bytes.data(), std::min<size_t>(bytes.size(), size - 1));
}

bool WriteText(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, const char *text) {
  _DICOMELEMENT *element = ItemElement(ds, item, tag);
  if (!element)
    element = ds.InsertElement(item, item ? 1 : 0, tag, 0, 0, 0);
  return element && ds.SetStringValue(element, text, 1);
}

bool WriteDoubles(VDicomDS &ds, uint32_t tag, const double *values, uint32_t count) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  if (!element)
    element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  return element && ds.SetDoubleValue(element, values, count);
}

std::vector<double> ReadDoubles(VDicomDS &ds, uint32_t tag) {
  // FindGetValue reads the value as it is now, whatever a parsed copy holds.
  std::vector<double> values(
      ds.FindGetValue(nullptr, tag, nullptr, 0, VTDIC_ALL_VALUES, VTDIC_VALUE_DOUBLE));
  // The first call, with no buffer, only counts. The second may deliver fewer values, and the
  // resize drops the slots it did not fill.
  if (!values.empty())
    values.resize(ds.FindGetValue(nullptr, tag, values.data(), 0,
                                  static_cast<uint32_t>(values.size()), VTDIC_VALUE_DOUBLE));
  return values;
}

// The intercept alone decides whether a rescale is present, but its value is used only when a
// slope can be read too; otherwise the result is present with the identity, intercept 0 and slope
// 1.
Rescale RescaleOf(VDicomDS &ds) {
  Rescale rescale;
  if (!RootElement(ds, kTagRescaleIntercept))
    return rescale;
  rescale.present = true;
  double slope = 1;
  if (ds.FindGetValue(nullptr, kTagRescaleSlope, &slope, 0, 1, VTDIC_VALUE_DOUBLE) == 1) {
    ds.FindGetValue(nullptr, kTagRescaleIntercept, &rescale.intercept, 0, 1,
                    VTDIC_VALUE_DOUBLE);
    rescale.slope = slope;
  }
  return rescale;
}

uint16_t GetLUTDescriptor(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag,
                          tagDICOMLUTDESCRIPTOR *descriptor, tagDICOMLUTDESCRIPTORTYPE kind) {
  if (!descriptor || kind < VTDIC_LUT_PLAIN || kind > VTDIC_LUT_PALETTE)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *context = nullptr;
  // An empty item is an error, not a reason to search the root, which is what a null context would
  // mean. The descriptor is left untouched on this and the other failures.
  if (item && !(context = ds.GetChildElement(item, 1)))
    return VTDIC_ERR_LUT_DESCRIPTOR;
  int32_t values[3] = {};
  if (ds.FindGetValue(context, tag, values, 0, 3, VTDIC_VALUE_LONG) != 3)
    return VTDIC_ERR_LUT_DESCRIPTOR;
  int32_t representation = 0;
  ds.FindGetValue(nullptr, kTagPixelRepresentation, &representation, 0, 1, VTDIC_VALUE_LONG);
  if (representation != 0 && representation != 1)
    return VTDIC_ERR_PIXEL_REPRESENTATION;
  bool firstSigned = representation == 1;
  const Rescale rescale = RescaleOf(ds);
  if (kind == VTDIC_LUT_AFTER_RESCALE && rescale.present) {
    // The table's input is the rescaled value: signed when the lowest stored value rescales
    // below 0.
    int32_t bitsStored = 0;
    // Unsigned data, or a bits stored outside 1 to 32, leaves the lowest value at 0, so the
    // intercept alone decides.
    ds.FindGetValue(nullptr, kTagBitsStored, &bitsStored, 0, 1, VTDIC_VALUE_LONG);
    double lowest = 0;
    if (representation == 1 && bitsStored >= 1 && bitsStored <= 32)
      lowest = -std::ldexp(1.0, bitsStored - 1);
    // Unsigned data with intercept -1024 gives -1024, so the first value is signed. The fraction
    // is dropped before the test: an intercept of -0.5 truncates to zero and counts as unsigned.
    firstSigned = std::trunc(lowest * rescale.slope + rescale.intercept) < 0;
  }
  *descriptor = {};
  descriptor->size = VTDIC_LUT_DESCRIPTOR_SIZE;
  // A count of 0 stands for 65536, which does not fit 16 bits. The masks undo any sign extension
  // from reading the values as signed: -32768 is 32768 entries, and a first value of 0xFC00 is
  // -1024 when signed, 64512 when not.
  descriptor->entries = (values[0] & 0xFFFF) == 0 ? 65536 : values[0] & 0xFFFF;
  descriptor->firstMapped = firstSigned ? static_cast<int16_t>(values[1] & 0xFFFF)
                                        : static_cast<int32_t>(values[1] & 0xFFFF);
  descriptor->bitsPerEntry = values[2];
  return VTDIC_OK;
}

uint16_t SetLUTDescriptor(VDicomDS &ds, _DICOMELEMENT *item, const tagDICOMLUTDESCRIPTOR *descriptor,
                          uint32_t tag) {
  int32_t representation = 0;
  ds.FindGetValue(nullptr, kTagPixelRepresentation, &representation, 0, 1, VTDIC_VALUE_LONG);
  if (representation != 0 && representation != 1)
    return VTDIC_ERR_PIXEL_REPRESENTATION;
  const int32_t first = descriptor->firstMapped;
  // The allowed range follows the pixel representation alone, so a negative first value is refused
  // for unsigned pixels.
  if (representation == 1 ? first < -32768 || first > 32767 : first < 0 || first > 65535)
    return VTDIC_ERR_ARGUMENT;
  if (descriptor->entries < 1 || descriptor->entries > 65536)
    return VTDIC_ERR_ARGUMENT;
  // Only the low 16 bits are kept: 65536 entries are written as 0, and a first value of 40000 as
  // -25536, the same bits. GetLUTDescriptor reverses both.
  const int16_t values[3] = {static_cast<int16_t>(descriptor->entries & 0xFFFF),
                             static_cast<int16_t>(first & 0xFFFF),
                             static_cast<int16_t>(descriptor->bitsPerEntry)};
  _DICOMELEMENT *element = ItemElement(ds, item, tag);
  if (!element)
    element = ds.InsertElement(item, item ? 1 : 0, tag, kVrUS, 0, 0);
  return element && ds.SetShortValue(element, values, 3) ? VTDIC_OK : VTDIC_ERR_WRITE;
}

uint16_t ReadLutData(VDicomDS &ds, _DICOMELEMENT *item, const tagDICOMLUTDESCRIPTOR &descriptor,
                     uint16_t *data, uint32_t entries) {
  // Clearing all slots up front means that a failed read, or a table shorter than the caller's
  // buffer, leaves zeros and not old contents.
  std::fill(data, data + entries, 0);
  _DICOMELEMENT *element = ItemElement(ds, item, kTagLutData);
  if (!element)
    return VTDIC_ERR_LUT_STRUCTURE;
  const auto count = static_cast<uint32_t>(descriptor.entries);
  std::vector<uint16_t> table;
  if (!ReadPlainTable(ds, element, count, descriptor.bitsPerEntry, table))
    return VTDIC_ERR_READ;
  std::copy(table.begin(), table.begin() + std::min<size_t>(table.size(), entries), data);
  return VTDIC_OK;
}

uint16_t WriteLutData(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, int32_t bits,
                      const uint16_t *data, uint32_t entries) {
  _DICOMELEMENT *element = ItemElement(ds, item, tag);
  if (!element)
    element = ds.InsertElement(item, item ? 1 : 0, tag, 0, 0, 0);
  if (!element)
    return VTDIC_ERR_WRITE;
  bool written;
  if (bits == 8) {
    // The standard's packed layout: entry 2k in the low byte of word k.
    std::vector<uint8_t> bytes(entries);
    for (uint32_t i = 0; i < entries; ++i)
      bytes[i] = static_cast<uint8_t>(data[i]);
    // Rounding up keeps the value an even number of bytes: entries 0x11, 0x22, 0x33 become the
    // words 0x2211 and 0x0033, four bytes in all.
    std::vector<uint16_t> words((entries + 1) / 2);
    for (uint32_t i = 0; i < entries; ++i)
      words[i / 2] = static_cast<uint16_t>(words[i / 2] | bytes[i] << (i % 2 ? 8 : 0));
    written = ds.SetBinaryValue(element, words.data(), static_cast<uint32_t>(words.size() * 2));
  } else {
    written = ds.SetBinaryValue(element, data, entries * 2);
  }
  return written ? VTDIC_OK : VTDIC_ERR_WRITE;
}

} // namespace vtdic::imaging
