// Data sets with pixel data built element by element for the imaging tests.
#ifndef VTDIC_TESTS_IMAGING_TEST_UTIL_H
#define VTDIC_TESTS_IMAGING_TEST_UTIL_H

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/tag.h>
#include <vtdic/vr.h>

#include "dataset_test_util.h"

namespace imagingtest {

constexpr uint32_t kPixelData = VTDIC_TAG(0x7FE0, 0x0010);
constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);

// Sets a value from its display text ("A\\B") in the context's list (the root level when null).
inline _DICOMELEMENT *Set(VDicomDS &ds, uint32_t tag, const std::string &text,
                          _DICOMELEMENT *context = nullptr) {
  _DICOMELEMENT *element = ds.FindFirstElement(context, tag, 1);
  if (!element)
    element = ds.InsertElement(context, 0, tag, 0, 0, 0);
  uint32_t count = text.empty() ? 0 : 1;
  for (char c : text)
    count += c == '\\';
  if (element)
    ds.SetConvertValue(element, text.c_str(), count);
  return element;
}

// The Image Pixel attributes of a gray or colour image.
inline void SetLayout(VDicomDS &ds, int rows, int columns, int allocated, int stored, int high,
                      int samples = 1, const char *photometric = "MONOCHROME2",
                      _DICOMELEMENT *context = nullptr) {
  Set(ds, VTDIC_TAG(0x0028, 0x0002), std::to_string(samples), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0004), photometric, context);
  Set(ds, VTDIC_TAG(0x0028, 0x0010), std::to_string(rows), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0011), std::to_string(columns), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0100), std::to_string(allocated), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0101), std::to_string(stored), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0102), std::to_string(high), context);
  Set(ds, VTDIC_TAG(0x0028, 0x0103), "0", context);
}

inline _DICOMELEMENT *NativePixels(VDicomDS &ds, const std::string &bytes,
                                   _DICOMELEMENT *context = nullptr) {
  _DICOMELEMENT *pixels = ds.InsertElement(context, 0, kPixelData, VTDIC_VR_CODE('O', 'W'), 0, 0);
  ds.SetBinaryValue(pixels, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return pixels;
}

// Encapsulated pixel data: the offset table item, then one item per fragment.
inline _DICOMELEMENT *EncapsulatedPixels(VDicomDS &ds, const std::string &offsetTable,
                                         const std::vector<std::string> &fragments,
                                         _DICOMELEMENT *context = nullptr) {
  _DICOMELEMENT *pixels = ds.InsertElement(context, 0, kPixelData, VTDIC_VR_CODE('O', 'B'), 1, 0);
  auto add = [&](const std::string &bytes) {
    _DICOMELEMENT *item = ds.InsertElement(pixels, 1, kItem, 0, 0, VTDIC_APPEND);
    ds.SetBinaryValue(item, bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  add(offsetTable);
  for (const std::string &fragment : fragments)
    add(fragment);
  return pixels;
}

// A test name from a case's description: letters and digits kept, the rest as '_'.
inline uint32_t OverlayTag(uint32_t group, uint16_t element) { return group << 16 | element; }

// A graphics overlay of rows x columns at the origin in its group, with its bits (none: the
// attributes alone) and, when given, its number of frames.
inline void AddOverlay(VDicomDS &ds, uint32_t group, int rows, int columns, const std::string &bits,
                       const char *frames = nullptr) {
  Set(ds, OverlayTag(group, 0x0010), std::to_string(rows));
  Set(ds, OverlayTag(group, 0x0011), std::to_string(columns));
  Set(ds, OverlayTag(group, 0x0040), "G");
  Set(ds, OverlayTag(group, 0x0050), "1\\1");
  Set(ds, OverlayTag(group, 0x0100), "1");
  Set(ds, OverlayTag(group, 0x0102), "0");
  if (frames)
    Set(ds, OverlayTag(group, 0x0015), frames);
  if (!bits.empty()) {
    _DICOMELEMENT *data =
        ds.InsertElement(nullptr, 0, OverlayTag(group, 0x3000), VTDIC_VR_CODE('O', 'W'), 0, 0);
    ds.SetBinaryValue(data, bits.data(), static_cast<uint32_t>(bits.size()));
  }
}

template <class Case> std::string CaseName(const testing::TestParamInfo<Case> &info) {
  std::string name;
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

inline std::string LittleEndian32(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t value : values)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

// A JPEG-looking fragment (starts with FF D8 FF) or a continuation, of the given size.
inline std::string JpegStart(size_t size, char fill) {
  std::string bytes(size, fill);
  bytes.replace(0, 3, "\xFF\xD8\xFF");
  return bytes;
}

inline std::string J2kStart(size_t size, char fill) {
  std::string bytes(size, fill);
  bytes.replace(0, 4, "\xFF\x4F\xFF\x51");
  return bytes;
}

// The whole value as bytes (empty when it cannot be read).
inline std::string ValueOf(VDicomDS &ds, _DICOMELEMENT *element) {
  std::string bytes(element->length == VTDIC_UNDEFINED_LENGTH ? 0 : element->length, '\0');
  if (bytes.empty() || !ds.GetBinaryValue(element, bytes.data(), element->length))
    return {};
  return bytes;
}

// Tags of the elements in an element's list of children.
using testutil::ChildTags;

inline std::string FrameBytes(VDicomDS &ds, _DICOMELEMENT *pixels, int32_t frame) {
  uint32_t size = 0;
  if (ds.GetFrameBinaryData(pixels, frame, nullptr, &size) != VTDIC_OK)
    return "<error>";
  std::string bytes(size, '\0');
  if (ds.GetFrameBinaryData(pixels, frame, reinterpret_cast<uint8_t *>(bytes.data()), &size) !=
      VTDIC_OK)
    return "<error>";
  bytes.resize(size);
  return bytes;
}

} // namespace imagingtest

#endif
