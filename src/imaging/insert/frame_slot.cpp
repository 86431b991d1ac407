/*
 * Puts one coded frame into pixel data and records the changes so that they can be reversed.
 * Insert makes the element if there is none, then takes one of three ways: a new item for
 * encapsulated data, a bit splice when frames share bytes, or a byte insertion at the frame's
 * offset. A new item also requires an offset table with entries to follow, by one appended entry
 * at the end or by a rewrite when other frames move back. Undo relies on the members set along the
 * way, so a slot serves a single insertion.
 */
#include "imaging/insert/frame_slot.h"

#include <algorithm>

#include "dataset/tree/internals.h"
#include "imaging/bit_frames.h"
#include "imaging/frame_index.h"
#include "imaging/image_tags.h"

namespace vtdic::imaging {
namespace {

// The index of an item among the element's children.
uint32_t ItemPosition(VDicomDS &ds, _DICOMELEMENT *pixelData, _DICOMELEMENT *item) {
  // The offset table is child 0, so the first item of the first frame is at position 1.
  uint32_t position = 0;
  for (_DICOMELEMENT *walk = ds.GetChildElement(pixelData, 1); walk && walk != item;
       walk = ds.GetNextElement(walk, 1, 1))
    ++position;
  return position;
}

} // namespace

FrameSlot::FrameSlot(VDicomDS &ds, _DICOMELEMENT *pixelData, bool encapsulated, uint16_t nativeVr,
                     uint32_t frames, ItemPlace place, uint64_t sharedBits)
    : m_ds(ds), m_pixelData(pixelData), m_encapsulated(encapsulated), m_nativeVr(nativeVr),
      m_frames(frames), m_place(std::move(place)), m_sharedBits(sharedBits) {}

uint16_t FrameSlot::Insert(const std::vector<uint8_t> &bytes, uint32_t frame) {
  if (!m_pixelData) {
    m_pixelData = m_ds.InsertElement(nullptr, 0, kTagPixelData,
                                     m_encapsulated ? kVrOB : m_nativeVr, m_encapsulated ? 1 : 0, 0);
    if (!m_pixelData)
      return VTDIC_ERR_MEMORY;
    // With this set, Undo deletes the whole element and needs none of the other records.
    m_madeElement = true;
  }
  frame = std::min(frame, m_frames);
  if (m_encapsulated)
    return InsertItem(bytes, frame);
  if (m_sharedBits) {
    if (!SpliceBitFrames(m_ds, m_pixelData, m_sharedBits, m_frames, frame, 0, bytes.data()))
      return VTDIC_ERR_WRITE;
    m_insertedBits = true;
    m_offset = frame;
    return VTDIC_OK;
  }
  const uint64_t frameSize = bytes.size();
  // The 64-bit frameSize keeps the product from wrapping at 32 bits. With frames of 1000 bytes,
  // frame 3 goes in at offset 3000.
  const uint64_t offset = frame * frameSize;
  if (offset + frameSize > VTDIC_MAX_FILE_SIZE)
    return VTDIC_ERR_WRITE;
  if (!VDicomDSInternals::InsertFileBinaryValue(m_ds, m_pixelData, bytes.data(),
                                                static_cast<uint32_t>(offset),
                                                static_cast<uint32_t>(frameSize)))
    return VTDIC_ERR_WRITE;
  m_offset = static_cast<uint32_t>(offset);
  m_length = static_cast<uint32_t>(frameSize);
  return VTDIC_OK;
}

// The new last frame's entry: the last entry plus the items of the last frame.
uint16_t FrameSlot::AppendEntry(_DICOMELEMENT *table) {
  uint8_t last[4];
  // InsertItem calls this only for a table of at least 4 bytes, so the subtraction cannot wrap.
  if (!m_place.lastStart || !m_ds.GetBinaryValue(table, last, table->length - 4, 4))
    return VTDIC_ERR_READ;
  uint64_t entry = uint32_t{last[0]} | uint32_t{last[1]} << 8 | uint32_t{last[2]} << 16 |
                   uint32_t{last[3]} << 24;
  // Each item adds 8 bytes of tag and length to its value: a last entry of 1000 and one fragment
  // of 500 bytes give 1508. The new item is already in the tree, so the walk has to stop at it.
  for (_DICOMELEMENT *item = m_place.lastStart; item && item != m_item; item = NextFragment(item))
    entry += 8 + uint64_t{item->length};
  if (entry > UINT32_MAX)
    return VTDIC_ERR_WRITE;
  const uint8_t bytes[4] = {uint8_t(entry), uint8_t(entry >> 8), uint8_t(entry >> 16),
                            uint8_t(entry >> 24)};
  // Taken before the write lengthens the table, because Undo cuts the entry off at the old end.
  m_oldTableLength = table->length;
  if (!VDicomDSInternals::InsertFileBinaryValue(m_ds, table, bytes, table->length, 4))
    return VTDIC_ERR_WRITE;
  m_appendedEntry = true;
  return VTDIC_OK;
}

uint16_t FrameSlot::InsertItem(const std::vector<uint8_t> &bytes, uint32_t frame) {
  _DICOMELEMENT *table = m_ds.GetChildElement(m_pixelData, 1);
  if (!table) {
    // m_table is set only here, so Undo leaves a table that was already present in place.
    table = m_table = m_ds.InsertElement(m_pixelData, 1, kTagItem, 0, 0, 0);
    if (!table)
      return VTDIC_ERR_MEMORY;
  }
  // A table shorter than one entry, or one with no frames to describe, is left as it is.
  const bool entries = table->length >= 4 && m_frames > 0;
  const bool rewrite = entries && m_place.before;
  if (rewrite) {
    // Saved before the new item goes in, so a failed read returns with the existing items
    // untouched.
    m_oldTable.resize(table->length);
    if (!m_ds.GetBinaryValue(table, m_oldTable.data(), table->length))
      return VTDIC_ERR_READ;
  }
  const uint32_t position =
      m_place.before ? ItemPosition(m_ds, m_pixelData, m_place.before) : VTDIC_APPEND;
  m_item = m_ds.InsertElement(m_pixelData, 1, kTagItem, 0, 0, position);
  if (!m_item)
    return VTDIC_ERR_MEMORY;
  if (!m_ds.SetBinaryValue(m_item, bytes.data(), static_cast<uint32_t>(bytes.size())))
    return VTDIC_ERR_WRITE;
  if (!entries)
    return VTDIC_OK;
  if (!rewrite)
    return AppendEntry(table);
  std::vector<_DICOMELEMENT *> &starts = m_place.starts;
  starts.insert(starts.begin() + std::min<size_t>(frame, starts.size()), m_item);
  // Set ahead of the write, so that Undo puts the old table back even when the rewrite fails.
  m_rewroteTable = true;
  return WriteOffsetTable(m_ds, m_pixelData, starts);
}

// Each branch depends on what Insert recorded, so this also works after an insertion that stopped
// half way.
void FrameSlot::Undo() {
  if (m_madeElement) {
    m_ds.DeleteElement(m_pixelData);
    m_pixelData = nullptr;
    return;
  }
  _DICOMELEMENT *table = m_encapsulated ? m_ds.GetChildElement(m_pixelData, 1) : nullptr;
  if (m_appendedEntry && table)
    VDicomDSInternals::DeleteFileBinaryValue(m_ds, table, m_oldTableLength, 4);
  if (m_rewroteTable && table)
    m_ds.SetBinaryValue(table, m_oldTable.data(), static_cast<uint32_t>(m_oldTable.size()));
  if (m_item)
    m_ds.DeleteElement(m_item);
  if (m_table)
    m_ds.DeleteElement(m_table);
  if (m_length)
    VDicomDSInternals::DeleteFileBinaryValue(m_ds, m_pixelData, m_offset, m_length);
  // The element now holds one frame more than m_frames. Here m_offset is a frame number, not a
  // byte offset.
  if (m_insertedBits)
    SpliceBitFrames(m_ds, m_pixelData, m_sharedBits, m_frames + 1, m_offset, 1, nullptr);
  m_item = m_table = nullptr;
  m_length = 0;
  m_insertedBits = false;
  m_appendedEntry = m_rewroteTable = false;
}

} // namespace vtdic::imaging
