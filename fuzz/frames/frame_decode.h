// The body of fuzz_frame_decode, also replayed by the decoding tests: arbitrary bytes as the
// frames of a data set whose transfer syntax and pixel layout the first twelve bytes choose; the
// rest is the pixel data: native, or one fragment a frame for RLE, JPEG and JPEG 2000. Every
// frame goes through DecodeFrameToNative and GetImage: each must give a result code, a frame of
// the description's size on success, a bitmap of the frame's size, and no pixels after a failure.
#ifndef FUZZ_FRAME_DECODE_H
#define FUZZ_FRAME_DECODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>

#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"

namespace fuzzframes {

constexpr size_t kLayoutBytes = 12;
constexpr uint32_t kMaxSide = 256; // keeps each run fast
constexpr uint32_t kMaxFrames = 3;
constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;

inline void Set(VDicomDS &ds, uint32_t tag, const std::string &text) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  if (element)
    ds.SetConvertValue(element, text.c_str(), 1);
}

// False when a decoding broke one of the rules above.
inline bool DecodeFrames(const uint8_t *data, size_t size) {
  if (size < kLayoutBytes)
    return true;
  static const int32_t kCompressions[] = {0, 1, 2, 3, 6, 7};
  static const int kBits[] = {1, 8, 12, 16, 24, 32, 8, 16};
  static const char *const kPhotometric[] = {"MONOCHROME2",  "MONOCHROME1",   "RGB",  "YBR_FULL",
                                             "YBR_FULL_422", "PALETTE COLOR", "CMYK", "YBR_RCT"};
  const int32_t compression = kCompressions[data[0] % 6];
  const uint32_t rows = (data[1] | data[2] << 8) % kMaxSide + 1;
  const uint32_t columns = (data[3] | data[4] << 8) % kMaxSide + 1;
  const int samples = data[5] % 2 ? 3 : (data[5] % 4 == 2 ? 4 : 1);
  const int allocated = kBits[data[6] % 8];
  const int stored = data[7] % allocated + 1;
  const uint32_t frames = data[10] % kMaxFrames + 1;

  VDicomDS ds;
  ds.SetTS(kExplicitLittle, compression);
  Set(ds, VTDIC_TAG(0x0028, 0x0002), std::to_string(samples));
  Set(ds, VTDIC_TAG(0x0028, 0x0004), kPhotometric[data[11] % 8]);
  Set(ds, VTDIC_TAG(0x0028, 0x0006), std::to_string(data[9] % 2));
  Set(ds, VTDIC_TAG(0x0028, 0x0008), std::to_string(frames));
  Set(ds, VTDIC_TAG(0x0028, 0x0010), std::to_string(rows));
  Set(ds, VTDIC_TAG(0x0028, 0x0011), std::to_string(columns));
  Set(ds, VTDIC_TAG(0x0028, 0x0100), std::to_string(allocated));
  Set(ds, VTDIC_TAG(0x0028, 0x0101), std::to_string(stored));
  Set(ds, VTDIC_TAG(0x0028, 0x0102), std::to_string(stored - 1));
  Set(ds, VTDIC_TAG(0x0028, 0x0103), std::to_string(data[8] % 2));
  const uint8_t *pixels = data + kLayoutBytes;
  const size_t length = size - kLayoutBytes;
  const uint32_t pixelTag = VTDIC_TAG(0x7FE0, 0x0010);
  if (compression == 0) {
    _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, pixelTag, VTDIC_VR_CODE('O', 'W'), 0, 0);
    ds.SetBinaryValue(element, pixels, static_cast<uint32_t>(length));
  } else { // an empty offset table, then the bytes cut into one fragment a frame
    _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, pixelTag, VTDIC_VR_CODE('O', 'B'), 1, 0);
    const uint32_t tableItem = VTDIC_TAG(0xFFFE, 0xE000);
    ds.InsertElement(element, 1, tableItem, 0, 0, VTDIC_APPEND);
    const size_t part = length / frames;
    for (uint32_t f = 0; f < frames; ++f) {
      _DICOMELEMENT *item = ds.InsertElement(element, 1, tableItem, 0, 0, VTDIC_APPEND);
      const size_t bytes = f + 1 == frames ? length - part * f : part;
      ds.SetBinaryValue(item, pixels + part * f, static_cast<uint32_t>(bytes));
    }
  }

  _DICOMELEMENT *pixelData = vtdic::imaging::RootPixelData(ds);
  _IMAGEINFO info;
  if (!pixelData || vtdic::imaging::Describe(ds, pixelData, info, false) != VTDIC_OK)
    return true;
  for (uint32_t frame = 0; frame < uint32_t(info.frameCount) && frame < kMaxFrames; ++frame) {
    std::vector<uint8_t> native;
    const uint16_t result = vtdic::imaging::DecodeFrameToNative(ds, pixelData, info, frame, native);
    if (result == VTDIC_OK ? native.size() != info.frameSize : !native.empty())
      return false;
    struct_VANTRO_Bitmap bitmap{};
    const uint16_t loaded = ds.GetImage(
        nullptr, &bitmap, VTR_BITMAP_RECORD_SIZE, frame, 0, 0,
        VTDIC_LOAD_OVERLAYS | VTDIC_LOAD_MODALITY_LUT | VTDIC_LOAD_VOI_LUT, nullptr, nullptr);
    if (loaded != VTDIC_OK && bitmap.pixels)
      return false;
    if (loaded == VTDIC_OK && (bitmap.width != int32_t(columns) || bitmap.height != int32_t(rows)))
      return false;
    VtrBitmapFree(&bitmap);
  }
  return true;
}

} // namespace fuzzframes

#endif
