/*
 * Turns one stored frame into native samples. The compression and the expected size are checked
 * before a byte is read; the stored bytes then either become the result as they are or go to the
 * RLE, JPEG or JPEG 2000 decoder. The decoders receive a zeroed buffer that already has the native
 * size.
 */
#include "imaging/decode/native_frame.h"

#include "imaging/decode/codec_frames.h"
#include "imaging/imaging_state.h"
#include "imaging/rle/rle_decode.h"

namespace vtdic::imaging {
namespace {

constexpr uint16_t kNativeUnreadable = 5;
constexpr uint16_t kUnsupportedLayout = 8;

enum Compression : int32_t {
  kNone = 0,
  kRle = 1,
  kJpegLossless = 2,
  kJpegLossy = 3,
  kJ2kLossless = 6,
  kJ2k = 7,
  kMpeg2 = 8,
};

// The frame's stored bytes: the native frame, or its compressed items end to end.
uint16_t ReadFrame(VDicomDS &ds, _DICOMELEMENT *pixelData, uint32_t frame,
                   std::vector<uint8_t> &bytes) {
  uint32_t size = 0;
  const auto number = static_cast<int32_t>(frame);
  // With a null buffer the call only reports the size. The second call fills the buffer, and the
  // size it reports then is the length kept.
  if (uint16_t result = ds.GetFrameBinaryData(pixelData, number, nullptr, &size))
    return result;
  if (size == 0)
    return VTDIC_ERR_FRAME;
  bytes.resize(size);
  if (uint16_t result = ds.GetFrameBinaryData(pixelData, number, bytes.data(), &size))
    return result;
  bytes.resize(size);
  return VTDIC_OK;
}

uint16_t DecodeRle(const std::vector<uint8_t> &item, const _IMAGEINFO &info,
                   std::vector<uint8_t> &native) {
  const RleFrameLayout layout = RleLayoutOf(info);
  // The caller has sized `native` from the image description, so a layout that works out to
  // another size is refused before decoding.
  if (RleNativeFrameSize(layout) != native.size())
    return kUnsupportedLayout;
  return DecodeRleFrame(item, layout, native) ? VTDIC_ERR_FRAME : VTDIC_OK;
}

} // namespace

uint16_t DecodeFrameToNative(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                             uint32_t frame, std::vector<uint8_t> &native) {
  const int32_t compression = info.compression;
  if (compression == kMpeg2)
    return VTDIC_ERR_MPEG2_FRAME;
  if (compression != kNone && compression != kRle && compression != kJpegLossless &&
      compression != kJpegLossy && compression != kJ2kLossless && compression != kJ2k)
    return VTDIC_ERR_COMPRESSION;
  if (info.frameSize == 0 || info.frameSize > VTDIC_MAX_FILE_SIZE)
    return VTDIC_ERR_FRAME;
  std::vector<uint8_t> stored;
  // A read error becomes 5 for a native frame only; other results pass through unchanged.
  if (uint16_t result = ReadFrame(ds, pixelData, frame, stored))
    return compression == kNone && result == VTDIC_ERR_READ ? kNativeUnreadable : result;
  if (compression == kNone) {
    native = std::move(stored);
    native.resize(info.frameSize); // the last frame of a short value reads as zeros
    return VTDIC_OK;
  }
  native.assign(info.frameSize, 0);
  uint16_t result = VTDIC_OK;
  switch (compression) {
  case kRle:
    result = DecodeRle(stored, info, native);
    break;
  case kJpegLossless:
  case kJpegLossy:
    result = DecodeJpegFrame(StateOf(ds).codecs, stored, info, native);
    break;
  default:
    result = DecodeJ2kFrame(StateOf(ds).codecs, stored, info, native);
    break;
  }
  // Earlier failures leave `native` as the caller passed it; a failed decoder empties it, so
  // partly decoded samples do not get out.
  if (result != VTDIC_OK)
    native.clear();
  return result;
}

} // namespace vtdic::imaging
