// Putting one coded frame into a pixel data element, and taking it out again when a later
// step of the insertion fails.
#ifndef VTDIC_IMAGING_INSERT_FRAME_SLOT_H
#define VTDIC_IMAGING_INSERT_FRAME_SLOT_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

// Where a new frame goes among the items of encapsulated data.
struct ItemPlace {
  _DICOMELEMENT *before = nullptr;    // the first item of the frame it goes before; null: the end
  _DICOMELEMENT *lastStart = nullptr; // the first item of the last frame present
  // Every frame's first item: needed only when an offset table with entries is written again
  // because the frame goes before others.
  std::vector<_DICOMELEMENT *> starts;
};

class FrameSlot {
public:
  // `pixelData` may be null: a root-level element is made (of undefined length when
  // `encapsulated`). `frames` is the count of frames present. `sharedBits` is a native frame's
  // bit count when frames share bytes (one bit a pixel, see bit_frames.h), else 0.
  FrameSlot(VDicomDS &ds, _DICOMELEMENT *pixelData, bool encapsulated, uint16_t nativeVr,
            uint32_t frames, ItemPlace place, uint64_t sharedBits = 0);
  FrameSlot(const FrameSlot &) = delete;
  FrameSlot &operator=(const FrameSlot &) = delete;

  // Inserts the bytes as frame `frame` (the end when past the last): native bytes at the
  // frame's offset, or a new item before the frame's first item. An offset table with entries
  // gets one for the new frame (appended, or the table written again); an empty one stays
  // empty, which the standard allows for frames of one item each. A single item is the offset
  // table, never a frame. 0; 2 the element or an item could not be made; 4 the table could not
  // be read; 5 a write failed.
  uint16_t Insert(const std::vector<uint8_t> &bytes, uint32_t frame);
  // Removes what Insert added: the bytes or the item, the offset table item and the element
  // it made, and puts the offset table back.
  void Undo();
  _DICOMELEMENT *Element() const { return m_pixelData; }
  _DICOMELEMENT *Item() const { return m_item; }

private:
  uint16_t InsertItem(const std::vector<uint8_t> &bytes, uint32_t frame);
  uint16_t AppendEntry(_DICOMELEMENT *table);

  VDicomDS &m_ds;
  _DICOMELEMENT *m_pixelData;
  bool m_encapsulated;
  uint16_t m_nativeVr;
  uint32_t m_frames;
  ItemPlace m_place;
  bool m_madeElement = false;
  _DICOMELEMENT *m_table = nullptr;  // the offset table item, when this slot made it
  std::vector<uint8_t> m_oldTable;   // a table written again, as it was
  bool m_rewroteTable = false;
  bool m_appendedEntry = false;
  uint32_t m_oldTableLength = 0;
  _DICOMELEMENT *m_item = nullptr;
  uint32_t m_offset = 0, m_length = 0; // native bytes inserted
  uint64_t m_sharedBits;
  bool m_insertedBits = false; // a frame of shared bytes went in as frame m_offset
};

} // namespace vtdic::imaging

#endif
