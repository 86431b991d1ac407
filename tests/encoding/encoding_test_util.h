// Bitmaps and stored frames for the insertion tests.
#ifndef VTDIC_TESTS_ENCODING_TEST_UTIL_H
#define VTDIC_TESTS_ENCODING_TEST_UTIL_H

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>
#include <vtr/rows.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"

namespace encodingtest {

using Bytes = std::vector<uint8_t>;

// A bitmap record released after the test.
struct Bitmap {
  struct_VANTRO_Bitmap record{};
  Bitmap() { VtrBitmapInit(&record); }
  ~Bitmap() { VtrBitmapFree(&record); }
};

// A bitmap of the depth whose rows (without padding) are given one after the other.
inline void MakeBitmap(Bitmap &bitmap, int32_t width, int32_t height, int32_t bits,
                       const Bytes &rows, const uint8_t *palette = nullptr, uint32_t colours = 0,
                       int32_t order = -1) {
  // A negative order means the caller gave none: 12 and 16 bits then take the 16-bit gray order,
  // 24 bits the BGR order, other depths 0.
  if (order < 0)
    order = bits == 16 || bits == 12 ? VTR_ORDER_GRAY16 : bits == 24 ? VTR_ORDER_BGR : 0;
  ASSERT_EQ(VtrBitmapAllocate(&bitmap.record, width, height, bits, order, palette, colours, 1),
            VTR_OK);
  // Samples of 12 bits lie in 16-bit words, and the sum rounds up to whole bytes: 6 pixels of 24
  // bits give 18 bytes, 16 pixels of 1 bit give 2.
  const uint32_t rowBytes = (uint32_t(width) * uint32_t(bits == 12 ? 16 : bits) + 7) / 8;
  // A failed ASSERT returns from this helper only; the calling test goes on with a bitmap that is
  // not filled.
  ASSERT_EQ(rows.size(), size_t{rowBytes} * uint32_t(height));
  for (int32_t r = 0; r < height; ++r)
    ASSERT_EQ(VtrPutRow(&bitmap.record, rows.data() + size_t{rowBytes} * r, r, rowBytes),
              int(rowBytes));
}

// The stored samples of every frame of the root-level pixel data, decoded.
inline std::vector<Bytes> StoredFrames(VDicomDS &ds) {
  std::vector<Bytes> frames;
  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  if (!pixelData)
    return frames;
  _IMAGEINFO info;
  EXPECT_EQ(vtdic::imaging::Describe(ds, pixelData, info, false), VTDIC_OK);
  for (uint32_t f = 0; f < uint32_t(info.frameCount); ++f) {
    Bytes native;
    EXPECT_EQ(vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, f, native), VTDIC_OK)
        << "frame " << f;
    // A frame that fails to decode is still added, so positions in the result keep matching frame
    // numbers.
    frames.push_back(native);
  }
  return frames;
}

inline int32_t Number(VDicomDS &ds, uint32_t tag) {
  int32_t value = -1;
  ds.FindGetValue(nullptr, tag, &value, 0, 1, VTDIC_VALUE_LONG);
  return value;
}

inline std::string Text(VDicomDS &ds, uint32_t tag) {
  // At most 79 characters are fetched, so the last zero byte always ends the string.
  char text[80] = {};
  ds.FindGetValue(nullptr, tag, text, 0, sizeof text - 1, VTDIC_VALUE_CHAR);
  std::string value(text);
  // DICOM pads values to an even length with a space or a null; both go, so callers compare with
  // the bare text.
  while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
    value.pop_back();
  return value;
}

} // namespace encodingtest

#endif
