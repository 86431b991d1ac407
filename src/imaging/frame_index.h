// Where each frame of an encapsulated pixel data element begins, found once and kept while the
// data set does not change: locating a frame then costs nothing, whatever the number of items.
#ifndef VTDIC_IMAGING_FRAME_INDEX_H
#define VTDIC_IMAGING_FRAME_INDEX_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

struct FrameIndex {
  uint16_t result = 0; // 10 when an item is malformed
  // The item where each frame begins; a frame runs up to the next one's first item.
  std::vector<_DICOMELEMENT *> starts;
};

class FrameIndexCache {
public:
  // The frames of an encapsulated (undefined length) pixel data element.
  const FrameIndex &Encapsulated(VDicomDS &ds, _DICOMELEMENT *pixelData, int32_t compression);

private:
  uint64_t m_stamp = ~uint64_t{0};
  std::unordered_map<const _DICOMELEMENT *, FrameIndex> m_indexes;
};

// The items of a frame: from its first item up to, not including, the next frame's first item.
_DICOMELEMENT *NextFragment(_DICOMELEMENT *item);
_DICOMELEMENT *FrameEnd(const FrameIndex &index, uint32_t frame);

} // namespace vtdic::imaging

#endif
