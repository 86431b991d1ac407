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
  // The data set's change count the kept indexes are valid for.
  uint64_t Stamp() const { return m_stamp; }
  // After `item` became the first item of frame `frame` of pixelData, with no other change of
  // the data set since the index was valid at `stamp`: the index takes the item and is valid
  // again, so building a multi-frame element frame by frame does not index it again each time.
  // Otherwise nothing is kept.
  void Inserted(VDicomDS &ds, _DICOMELEMENT *pixelData, uint32_t frame, _DICOMELEMENT *item,
                uint64_t stamp);

private:
  uint64_t m_stamp = ~uint64_t{0};
  std::unordered_map<const _DICOMELEMENT *, FrameIndex> m_indexes;
};

// The items of a frame: from its first item up to, not including, the next frame's first item.
_DICOMELEMENT *NextFragment(_DICOMELEMENT *item);
_DICOMELEMENT *FrameEnd(const FrameIndex &index, uint32_t frame);

// Writes the offset table item (the element's first item) with one entry per frame: the offset
// of the frame's first item from the first item after the table. Offsets past 32 bits cannot
// be written; the table is then left empty, as the standard allows. 0; 5 a failed write.
uint16_t WriteOffsetTable(VDicomDS &ds, _DICOMELEMENT *pixelData,
                          const std::vector<_DICOMELEMENT *> &starts);

} // namespace vtdic::imaging

#endif
