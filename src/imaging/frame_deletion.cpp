// Deleting frames and rebuilding the offset table of encapsulated pixel data.
#include <algorithm>
#include <vector>

#include "dataset/tree/internals.h"
#include "imaging/bit_frames.h"
#include "imaging/frame_index.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"

using namespace vtdic::imaging;

namespace {

// The offset table item counts too, so a result below 2 means that no fragment is left.
uint32_t ItemCount(_DICOMELEMENT *pixelData) {
  uint32_t count = 0;
  for (_DICOMLINK *walk = pixelData->link.firstChild; walk; walk = walk->next)
    ++count;
  return count;
}

void UpdateNumberOfFrames(VDicomDS &ds, _DICOMELEMENT *pixelData, int32_t frames) {
  // The attribute is corrected where it exists and not added where it is absent.
  if (ds.FindFirstElement(pixelData, kTagNumberOfFrames, 1))
    ds.FindSetValue(pixelData, kTagNumberOfFrames, &frames, 1, VTDIC_VALUE_LONG);
}

// Everything needed from the index is copied out before the first deletion, because a deletion
// changes the data set and leaves the index with pointers to removed items.
uint16_t DeleteEncapsulated(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                            uint32_t first, uint32_t count) {
  const FrameIndex &index = StateOf(ds).frames.Encapsulated(ds, pixelData, info.compression);
  std::vector<_DICOMELEMENT *> doomed;
  for (_DICOMELEMENT *item = index.starts[first], *end = FrameEnd(index, first + count - 1);
       item != end; item = NextFragment(item))
    doomed.push_back(item);
  // With starts A, B, C, D, first 1 and count 2, kept becomes A, D, while doomed holds every
  // fragment from B up to D.
  std::vector<_DICOMELEMENT *> kept(index.starts.begin(), index.starts.begin() + first);
  kept.insert(kept.end(), index.starts.begin() + first + count, index.starts.end());
  // The offset table item itself is frame 0 when it is the only item.
  if (doomed.size() == 1 && doomed[0] == ds.GetChildElement(pixelData, 1)) {
    ds.DeleteElement(pixelData);
    return VTDIC_OK;
  }
  for (_DICOMELEMENT *item : doomed)
    ds.DeleteElement(item);
  if (kept.empty() || ItemCount(pixelData) < 2) {
    ds.DeleteElement(pixelData);
    return VTDIC_OK;
  }
  UpdateNumberOfFrames(ds, pixelData, static_cast<int32_t>(kept.size()));
  // The remaining frames have moved. If each frame is one fragment of 100 bytes, an item takes 108
  // with its header, and D goes from offset 324 to 108.
  return WriteOffsetTable(ds, pixelData, kept);
}

uint16_t DeleteNative(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                      uint32_t first, uint32_t count) {
  const auto frames = static_cast<uint32_t>(info.frameCount);
  // A compressed value of defined length holds a single frame, so deleting it removes the whole
  // element, as does deleting all the frames.
  if (info.compression != 0 || count == frames) {
    ds.DeleteElement(pixelData);
    return VTDIC_OK;
  }
  const uint64_t offset = uint64_t{first} * info.frameSize;
  const uint64_t length = uint64_t{count} * info.frameSize;
  // Frames that share bytes cannot be cut out as a byte range, so their bits are spliced.
  // Otherwise the range goes in one piece, if its end fits in 32 bits.
  const bool deleted =
      FramesShareBytes(info)
          ? SpliceBitFrames(ds, pixelData, FrameBitsOf(info), frames, first, count, nullptr)
          : offset + length <= UINT32_MAX &&
                VDicomDSInternals::DeleteFileBinaryValue(
                    ds, pixelData, static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
  // A failed write returns before Number of Frames is changed.
  if (!deleted)
    return VTDIC_ERR_WRITE;
  UpdateNumberOfFrames(ds, pixelData, static_cast<int32_t>(frames - count));
  return VTDIC_OK;
}

} // namespace

uint16_t VDicomDS::DeleteImage(_DICOMELEMENT *element, uint32_t firstFrame, uint32_t count) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  // Without an element the range may run over several pixel data elements; frames after a
  // deleted run move down, so firstFrame keeps naming the next frame to delete.
  while (count > 0) {
    uint32_t frame = firstFrame;
    _DICOMELEMENT *pixelData = LocateImage(element, &frame);
    _IMAGEINFO info;
    // Running past the last frame ends the work with success, so a count that is too large deletes
    // what there is.
    if (!pixelData || GetInfoImage(pixelData, &info, frame, 0) != VTDIC_OK)
      return VTDIC_OK;
    // With elements of 3 and 4 native frames, firstFrame 2 and count 3, the first pass deletes 1
    // frame. If the first element now reports 2 frames, the next pass starts at frame 0 of the
    // second and deletes 2.
    const uint32_t here = std::min(count, static_cast<uint32_t>(info.frameCount) - frame);
    const uint16_t result = pixelData->length == VTDIC_UNDEFINED_LENGTH
                                ? DeleteEncapsulated(*this, pixelData, info, frame, here)
                                : DeleteNative(*this, pixelData, info, frame, here);
    // A given element gets one pass; the range does not run on into another.
    if (result || element)
      return result;
    count -= here;
  }
  return VTDIC_OK;
}

// Rebuilds the offset table from the items now present and removes pixel data that has become
// empty.
uint16_t VDicomDS::RefreshImage(_DICOMELEMENT *element) {
  if (!element || element->tag != kTagPixelData)
    return VTDIC_ERR_ARGUMENT;
  if (element->length != VTDIC_UNDEFINED_LENGTH) {
    if (element->length == 0)
      DeleteElement(element);
    return VTDIC_OK;
  }
  if (ItemCount(element) < 2) {
    DeleteElement(element);
    return VTDIC_OK;
  }
  int32_t compression = 0;
  GetTS(nullptr, &compression);
  const FrameIndex &index = StateOf(*this).frames.Encapsulated(*this, element, compression);
  // A malformed item ends the call with the old table still in place.
  if (index.result)
    return index.result;
  // A copy, because the index belongs to the cache, which may drop it once the data set changes.
  const std::vector<_DICOMELEMENT *> starts = index.starts;
  return WriteOffsetTable(*this, element, starts);
}
