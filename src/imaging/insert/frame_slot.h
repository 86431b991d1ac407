// Putting one coded frame into a pixel data element, and taking it out again when a later
// step of the insertion fails.
#ifndef VTDIC_IMAGING_INSERT_FRAME_SLOT_H
#define VTDIC_IMAGING_INSERT_FRAME_SLOT_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

class FrameSlot {
public:
  // `pixelData` may be null: a root-level element is made (of undefined length when
  // `encapsulated`). `starts` are the first items of the frames already there (encapsulated
  // data) and `frames` their count.
  FrameSlot(VDicomDS &ds, _DICOMELEMENT *pixelData, bool encapsulated, uint16_t nativeVr,
            std::vector<_DICOMELEMENT *> starts, uint32_t frames);
  FrameSlot(const FrameSlot &) = delete;
  FrameSlot &operator=(const FrameSlot &) = delete;

  // Inserts the bytes as frame `frame` (the end when past the last): native bytes at the
  // frame's offset, or a new item before the frame's first item; the offset table is written
  // again with one entry per frame. A single item is the offset table, never a frame. 0; 2 the
  // element or an item could not be made; 5 a write failed.
  uint16_t Insert(const std::vector<uint8_t> &bytes, uint32_t frame);
  // Removes what Insert added: the bytes or the item, the offset table item and the element
  // it made, and puts the offset table back.
  void Undo();
  _DICOMELEMENT *Element() const { return m_pixelData; }

private:
  uint16_t InsertItem(const std::vector<uint8_t> &bytes, uint32_t frame);

  VDicomDS &m_ds;
  _DICOMELEMENT *m_pixelData;
  bool m_encapsulated;
  uint16_t m_nativeVr;
  std::vector<_DICOMELEMENT *> m_starts;
  uint32_t m_frames;
  bool m_madeElement = false;
  _DICOMELEMENT *m_table = nullptr; // the offset table item, when this slot made it
  std::vector<uint8_t> m_oldTable;
  _DICOMELEMENT *m_item = nullptr;
  uint32_t m_offset = 0, m_length = 0; // native bytes inserted
};

} // namespace vtdic::imaging

#endif
