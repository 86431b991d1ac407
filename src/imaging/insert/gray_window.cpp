/*
 * Writes how the stored values of a gray frame are to be displayed. WriteGrayWindow sets an
 * identity rescale first; for a bitmap classed as gray it then removes the old windows and VOI
 * tables and writes what replaces them. Ramps go to WriteRamp, which scans the native samples for
 * their range, and non-linear gray goes to WriteTable. An error from a setter is returned at once
 * with the earlier changes still in place, so the caller has to restore them.
 */
#include "imaging/insert/gray_window.h"

#include <algorithm>
#include <cstring>

#include <vtr/convert.h>

#include "imaging/image_tags.h"

namespace vtdic::imaging {
namespace {

// The smallest and largest stored value of a one-sample frame.
void StoredRange(const _IMAGEINFO &info, const std::vector<uint8_t> &native, int64_t &low,
                 int64_t &high) {
  const uint32_t bytes = info.bitsAllocated <= 8 ? 1 : info.bitsAllocated <= 16 ? 2 : 4;
  // The stored bits end at highBit: 12 bits with high bit 15 give a shift of 4 and a mask of
  // 0xFFF, with high bit 11 a shift of 0.
  const auto shift = static_cast<uint32_t>(info.highBit - info.bitsStored + 1);
  const auto stored = static_cast<uint32_t>(info.bitsStored);
  const uint64_t mask = (uint64_t{1} << stored) - 1;
  // The limits start out crossed, so an empty frame leaves high below low and WriteRamp writes no
  // window.
  low = INT64_MAX;
  high = INT64_MIN;
  for (size_t at = 0; at + bytes <= native.size(); at += bytes) {
    uint64_t word = 0;
    for (uint32_t b = 0; b < bytes; ++b)
      word |= uint64_t{native[at + b]} << (8 * b);
    int64_t value = static_cast<int64_t>((word >> shift) & mask);
    // The top stored bit is the sign: for 12 bits, 0xFFF becomes 4095 - 4096 = -1.
    if (info.pixelRepresentation == 1 && (value >> (stored - 1)) & 1)
      value -= int64_t{1} << stored;
    low = std::min(low, value);
    high = std::max(high, value);
  }
}

uint16_t WriteRamp(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                   bool falling) {
  // MONOCHROME1 shows the lowest values brightest, which is what a falling ramp does.
  const char *text = falling ? "MONOCHROME1" : "MONOCHROME2";
  if (!ds.FindSetValue(nullptr, kTagPhotometric, text, static_cast<uint32_t>(std::strlen(text)),
                       VTDIC_VALUE_CHAR))
    return VTDIC_ERR_WRITE;
  int64_t low = 0, high = 0;
  StoredRange(info, native, low, high);
  if (high <= low)
    return VTDIC_OK;
  tagDICOMWINDOWATTRIBS window{};
  window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
  // Stored values from 100 to 300 give center 200 and width 200.
  window.center = double(high + low) / 2;
  window.width = double(high - low);
  return ds.SetWindow(0, &window, 0);
}

// The table's red components, as a VOI table of 8-bit entries from stored value 0.
uint16_t WriteTable(VDicomDS &ds, const struct_VANTRO_Bitmap &bitmap) {
  // Up to 8 bits a pixel indexes the palette; deeper gray has its display values in the lookup
  // table.
  const bool indexed = bitmap.bitsPerPixel <= 8;
  const uint8_t *quads = indexed ? bitmap.palette : bitmap.lut;
  const uint32_t entries = indexed ? bitmap.colorsUsed : bitmap.lutLength;
  if (!quads || entries == 0)
    return VTDIC_OK;
  std::vector<uint16_t> table(entries);
  for (uint32_t i = 0; i < entries; ++i)
    table[i] = quads[4 * i + 2];
  tagDICOMVOILUTATTRIBS attributes{};
  attributes.size = VTDIC_VOILUT_ATTRIBS_SIZE;
  attributes.descriptor.size = VTDIC_LUT_DESCRIPTOR_SIZE;
  attributes.descriptor.entries = static_cast<int32_t>(entries);
  attributes.descriptor.firstMapped = 0;
  attributes.descriptor.bitsPerEntry = 8;
  return ds.SetVOILUT(0, &attributes, table.data(), entries, 0);
}

} // namespace

uint16_t WriteGrayWindow(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                         const struct_VANTRO_Bitmap &bitmap, int32_t kind) {
  tagDICOMMLUTATTRIBS rescale{};
  rescale.size = VTDIC_MLUT_ATTRIBS_SIZE;
  rescale.rescalePresent = 1;
  rescale.slope = 1;
  rescale.intercept = 0;
  std::strcpy(rescale.rescaleType, "US");
  if (uint16_t result = ds.SetModalityLUT(&rescale, nullptr, 0, 0))
    return result;
  if (kind == VTR_GRAY_NONE)
    return VTDIC_OK;
  // Removed even when nothing replaces them, as for a ramp whose frame has a single value, since
  // they were made for other pixels.
  ds.DeleteWindow(0);
  ds.DeleteVOILUT(0);
  if (kind == VTR_GRAY_NONLINEAR)
    return WriteTable(ds, bitmap);
  return WriteRamp(ds, info, native, kind == VTR_GRAY_FALLING);
}

} // namespace vtdic::imaging
