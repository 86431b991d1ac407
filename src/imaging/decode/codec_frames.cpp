#include "imaging/decode/codec_frames.h"

#include <cstring>

namespace vtdic::imaging {
namespace {

constexpr uint16_t kUnsupportedLayout = 8;

// Pixels of a decoded frame: rows padded to 4 bytes, `components` samples of `bytes` each per
// pixel, in stream order or reversed.
struct DecodedRows {
  std::vector<uint8_t> pixels;
  uint32_t bytesPerLine = 0;
  uint32_t bytes = 1; // per sample
  bool reversed = false;
};

uint32_t PaddedLine(uint32_t columns, uint32_t bitsPerPixel) {
  return static_cast<uint32_t>((uint64_t{columns} * bitsPerPixel + 31) / 32 * 4);
}

// The bitmap depth a layout decodes into: one or three samples of 8 or 16 bits; 0 otherwise.
int32_t DepthFor(const _IMAGEINFO &info) {
  if (info.bitsAllocated != 8 && info.bitsAllocated != 16)
    return 0;
  if (info.samplesPerPixel == 1)
    return info.bitsAllocated;
  if (info.samplesPerPixel == 3)
    return info.bitsAllocated * 3;
  return 0;
}

// Copies the decoded rows into the native frame in its planar configuration.
void ToNative(const DecodedRows &rows, const _IMAGEINFO &info, std::vector<uint8_t> &native) {
  const auto height = static_cast<uint32_t>(info.rows);
  const auto width = static_cast<uint32_t>(info.columns);
  const auto samples = static_cast<uint32_t>(info.samplesPerPixel);
  const uint32_t bytes = rows.bytes;
  const uint64_t plane = uint64_t{height} * width * bytes;
  if (samples == 1) { // rows as they are, without their padding
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(native.data() + uint64_t{y} * width * bytes,
                  rows.pixels.data() + uint64_t{y} * rows.bytesPerLine, uint64_t{width} * bytes);
    return;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t *row = rows.pixels.data() + uint64_t{y} * rows.bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      const uint64_t pixel = uint64_t{y} * width + x;
      for (uint32_t s = 0; s < samples; ++s) {
        const uint32_t from = rows.reversed ? samples - 1 - s : s;
        const uint64_t to = info.planarConfiguration == 1 ? s * plane + pixel * bytes
                                                          : (pixel * samples + s) * bytes;
        std::memcpy(native.data() + to, row + (uint64_t{x} * samples + from) * bytes, bytes);
      }
    }
  }
}

// Decoders give signed samples of fewer bits than allocated as two's complement in their own
// bits; the native frame carries the sign up to the top of the word, as readers expect.
void ExtendSigns(const _IMAGEINFO &info, std::vector<uint8_t> &native) {
  if (info.pixelRepresentation != 1 || info.bitsAllocated != 16 || info.highBit >= 15)
    return;
  const uint32_t sign = 1u << info.highBit;
  const uint32_t mask = (sign << 1) - 1;
  for (size_t i = 0; i + 1 < native.size(); i += 2) {
    uint32_t word = (native[i] | uint32_t{native[i + 1]} << 8) & mask;
    if (word & sign)
      word |= ~mask;
    native[i] = static_cast<uint8_t>(word);
    native[i + 1] = static_cast<uint8_t>(word >> 8);
  }
}

// Colour follows the file's photometric interpretation, not the decoder's guess from the stream.
uint32_t JpegColour(const _IMAGEINFO &info) {
  if (info.samplesPerPixel != 3)
    return 0;
  return info.photometricCode >= VTDIC_PHOTOMETRIC_YBR_FULL_422 ? VTJPEG_LOAD_LABELLED_YBR
                                                                : VTJPEG_LOAD_LABELLED_RGB;
}

uint16_t Finish(const DecodedRows &rows, const _IMAGEINFO &info, std::vector<uint8_t> &native) {
  ToNative(rows, info, native);
  ExtendSigns(info, native);
  return VTDIC_OK;
}

} // namespace

uint16_t DecodeJpegFrame(CodecModules &codecs, const std::vector<uint8_t> &stream,
                         const _IMAGEINFO &info, std::vector<uint8_t> &native) {
  const int32_t depth = DepthFor(info);
  if (depth == 0)
    return kUnsupportedLayout;
  VtJpegLoadBuffer *load = codecs.JpegLoad();
  if (!load)
    return VTDIC_ERR_JPEG_MODULE;
  DecodedRows rows;
  rows.bytes = static_cast<uint32_t>(info.bitsAllocated / 8);
  rows.bytesPerLine = PaddedLine(static_cast<uint32_t>(info.columns), static_cast<uint32_t>(depth));
  rows.reversed = true; // the module gives the last stream component first
  rows.pixels.assign(uint64_t{rows.bytesPerLine} * static_cast<uint32_t>(info.rows), 0);
  const int32_t result =
      load(stream.data(), static_cast<uint32_t>(stream.size()), rows.pixels.data(), 0, info.columns,
           info.rows, depth, JpegColour(info), 0);
  if (result == VTJPEG_FAILED_DEPTH)
    return VTDIC_ERR_JPEG_DEPTH;
  if (result != VTJPEG_SUCCESS)
    return VTDIC_ERR_FRAME;
  return Finish(rows, info, native);
}

uint16_t DecodeJ2kFrame(CodecModules &codecs, std::vector<uint8_t> &stream, const _IMAGEINFO &info,
                        std::vector<uint8_t> &native) {
  const int32_t depth = DepthFor(info);
  if (depth == 0)
    return kUnsupportedLayout;
  const J2kEntries &j2k = codecs.J2k();
  if (!j2k.load)
    return VTDIC_ERR_J2K_MODULE;
  const VTJ2K_MEMORY_FILE file = {stream.data(), static_cast<uint32_t>(stream.size()),
                                  static_cast<uint32_t>(stream.size()), 0};
  VTJ2K_INFO_REQUEST header{};
  header.size = VTJ2K_INFO_REQUEST_SIZE;
  header.fileName = VTJ2K_MEMORY_FILE_NAME;
  header.file = file;
  if (j2k.info(&header) != VTJ2K_OK)
    return VTDIC_ERR_FRAME;
  // The stream's own precision is asked for: 16-bit streams may hold 12 or 14 stored bits.
  if (header.width != info.columns || header.height != info.rows ||
      header.components != info.samplesPerPixel || header.bitsPerPixel > depth)
    return VTDIC_ERR_FRAME;
  DecodedRows rows;
  rows.bytes = static_cast<uint32_t>(info.bitsAllocated / 8);
  rows.bytesPerLine = PaddedLine(static_cast<uint32_t>(info.columns), static_cast<uint32_t>(depth));
  rows.pixels.assign(uint64_t{rows.bytesPerLine} * static_cast<uint32_t>(info.rows), 0);
  struct_VANTRO_Bitmap bitmap{};
  bitmap.size = VTR_BITMAP_RECORD_SIZE;
  bitmap.width = info.columns;
  bitmap.height = info.rows;
  bitmap.bitsPerPixel = depth;
  bitmap.bytesPerLine = rows.bytesPerLine;
  bitmap.flags = VTR_BITMAP_ALLOCATED;
  bitmap.viewPerspective = 1;
  bitmap.colorOrder = depth > 16 ? VTR_ORDER_RGB : (depth > 8 ? VTR_ORDER_GRAY16 : 0);
  bitmap.lowBit = -1;
  bitmap.highBit = -1;
  bitmap.pixels = rows.pixels.data();
  VTJ2K_LOAD_REQUEST request{};
  request.size = VTJ2K_LOAD_REQUEST_SIZE;
  request.fileName = VTJ2K_MEMORY_FILE_NAME;
  request.file = file;
  request.bitmap = &bitmap;
  request.pixelBytes = rows.pixels.size();
  request.bitsPerPixel = header.bitsPerPixel;
  if (j2k.load(&request) != VTJ2K_OK)
    return VTDIC_ERR_FRAME;
  return Finish(rows, info, native);
}

} // namespace vtdic::imaging
