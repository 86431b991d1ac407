// Counting frames, describing one, and handing out a frame's stored bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/bit_frames.h"
#include "imaging/frame_index.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/pixel_elements.h"

using namespace vtdic::imaging;

namespace {

uint32_t FramesOf(VDicomDS &ds, _DICOMELEMENT *pixelData) {
  _IMAGEINFO info;
  return Describe(ds, pixelData, info, false) ? 0 : static_cast<uint32_t>(info.frameCount);
}

// Copies up to `size` bytes of the frame; `size` becomes the frame's length (null buffer) or
// the bytes copied. Fragments are read straight into the buffer, one after the other.
uint16_t CopyEncapsulated(VDicomDS &ds, const FrameIndex &index, uint32_t frame, uint8_t *buffer,
                          uint32_t *size) {
  _DICOMELEMENT *end = FrameEnd(index, frame);
  uint64_t length = 0;
  for (_DICOMELEMENT *item = index.starts[frame]; item != end; item = NextFragment(item))
    length += item->length;
  if (length == 0)
    return VTDIC_ERR_FRAME;
  if (length > VTDIC_MAX_FILE_SIZE)
    return VTDIC_ERR_FRAME;
  if (!buffer) {
    *size = static_cast<uint32_t>(length);
    return VTDIC_OK;
  }
  uint32_t copied = 0;
  for (_DICOMELEMENT *item = index.starts[frame]; item != end && copied < *size;
       item = NextFragment(item)) {
    const uint32_t take = std::min(item->length, *size - copied);
    if (take && !ds.GetBinaryValue(item, buffer + copied, 0, take))
      return VTDIC_ERR_READ;
    copied += take;
  }
  *size = copied;
  return VTDIC_OK;
}

// Up to wanted bytes of the value from offset into buffer; bytes a short value lacks read as
// zeros.
bool CopyValueBytes(VDicomDS &ds, _DICOMELEMENT *element, uint64_t offset, uint8_t *buffer,
                    uint64_t wanted) {
  const uint64_t present = offset < element->length ? element->length - offset : 0;
  const auto available = static_cast<uint32_t>(std::min(wanted, present));
  if (available && !ds.GetBinaryValue(element, buffer, static_cast<uint32_t>(offset), available))
    return false;
  std::memset(buffer + available, 0, wanted - available);
  return true;
}

// A native frame is frame-size bytes at its offset. A frame of one bit a pixel that starts
// inside a byte is moved down to bit 0, and the bits of the next frame in its last byte are
// cleared.
uint16_t CopyNative(VDicomDS &ds, const _IMAGEINFO &info, uint8_t *buffer, uint32_t *size) {
  if (info.frameSize > VTDIC_MAX_FILE_SIZE)
    return VTDIC_ERR_FRAME;
  const auto frameSize = static_cast<uint32_t>(info.frameSize);
  if (!buffer) {
    *size = frameSize;
    return VTDIC_OK;
  }
  const uint32_t wanted = std::min(*size, frameSize);
  _DICOMELEMENT *element = info.frameElement;
  if (!FramesShareBytes(info)) {
    if (!CopyValueBytes(ds, element, info.frameOffset, buffer, wanted))
      return VTDIC_ERR_READ;
  } else {
    std::vector<uint8_t> bytes(frameSize + 1);
    if (!CopyValueBytes(ds, element, info.frameOffset, bytes.data(), bytes.size()))
      return VTDIC_ERR_READ;
    std::vector<uint8_t> frame(frameSize, 0);
    CopyBits(bytes.data(), info.frameFirstBit, frame.data(), 0, FrameBitsOf(info));
    std::copy_n(frame.begin(), wanted, buffer);
  }
  *size = wanted;
  return VTDIC_OK;
}

} // namespace

_DICOMELEMENT *VDicomDS::LocateImage(_DICOMELEMENT *element, uint32_t *frame) {
  if (element)
    return element;
  for (_DICOMELEMENT *pixelData : PixelDataElements(*this)) {
    const uint32_t frames = FramesOf(*this, pixelData);
    if (*frame < frames)
      return pixelData;
    *frame -= frames;
  }
  return nullptr;
}

uint32_t VDicomDS::GetCountImage(_DICOMELEMENT *element) {
  if (IsForeign(element))
    return 0;
  if (element)
    return FramesOf(*this, element);
  uint64_t total = 0;
  for (_DICOMELEMENT *pixelData : PixelDataElements(*this))
    total += FramesOf(*this, pixelData);
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

uint16_t VDicomDS::GetInfoImage(_DICOMELEMENT *element, _DICOMIMAGE *image, uint32_t frame) {
  if (IsForeign(element) || !image)
    return VTDIC_ERR_ARGUMENT;
  element = LocateImage(element, &frame);
  if (!element)
    return VTDIC_ERR_FRAME;
  _IMAGEINFO info;
  const uint16_t result = GetInfoImage(element, &info, frame, 0);
  if (result == VTDIC_OK)
    ToPublic(info, image);
  return result;
}

uint16_t VDicomDS::GetFrameBinaryData(_DICOMELEMENT *element, int32_t frame, uint8_t *buffer,
                                      uint32_t *size) {
  if (IsForeign(element) || !size || frame < 0)
    return VTDIC_ERR_ARGUMENT;
  auto index = static_cast<uint32_t>(frame);
  element = LocateImage(element, &index);
  if (!element)
    return VTDIC_ERR_FRAME;
  _IMAGEINFO info;
  if (uint16_t result = GetInfoImage(element, &info, index, 0))
    return result;
  if (element->length == VTDIC_UNDEFINED_LENGTH)
    return CopyEncapsulated(*this, StateOf(*this).frames.Encapsulated(*this, element,
                                                                      info.compression),
                            index, buffer, size);
  if (info.compression != 0) { // one frame held as the element's value
    if (!buffer) {
      *size = element->length;
      return VTDIC_OK;
    }
    *size = std::min(*size, element->length);
    return *size == 0 || GetBinaryValue(element, buffer, 0, *size) ? VTDIC_OK : VTDIC_ERR_READ;
  }
  return CopyNative(*this, info, buffer, size);
}
