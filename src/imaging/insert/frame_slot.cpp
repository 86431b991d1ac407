#include "imaging/insert/frame_slot.h"

#include <algorithm>

#include "dataset/tree/internals.h"
#include "imaging/frame_index.h"
#include "imaging/image_tags.h"

namespace vtdic::imaging {
namespace {

// The index of an item among the element's children.
uint32_t ItemPosition(VDicomDS &ds, _DICOMELEMENT *pixelData, _DICOMELEMENT *item) {
  uint32_t position = 0;
  for (_DICOMELEMENT *walk = ds.GetChildElement(pixelData, 1); walk && walk != item;
       walk = ds.GetNextElement(walk, 1, 1))
    ++position;
  return position;
}

} // namespace

FrameSlot::FrameSlot(VDicomDS &ds, _DICOMELEMENT *pixelData, bool encapsulated, uint16_t nativeVr,
                     std::vector<_DICOMELEMENT *> starts, uint32_t frames)
    : m_ds(ds), m_pixelData(pixelData), m_encapsulated(encapsulated), m_nativeVr(nativeVr),
      m_starts(std::move(starts)), m_frames(frames) {}

uint16_t FrameSlot::Insert(const std::vector<uint8_t> &bytes, uint32_t frame) {
  if (!m_pixelData) {
    m_pixelData = m_ds.InsertElement(nullptr, 0, kTagPixelData,
                                     m_encapsulated ? kVrOB : m_nativeVr, m_encapsulated ? 1 : 0, 0);
    if (!m_pixelData)
      return VTDIC_ERR_MEMORY;
    m_madeElement = true;
  }
  frame = std::min(frame, m_frames);
  if (m_encapsulated)
    return InsertItem(bytes, frame);
  const uint64_t frameSize = bytes.size();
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

uint16_t FrameSlot::InsertItem(const std::vector<uint8_t> &bytes, uint32_t frame) {
  _DICOMELEMENT *table = m_ds.GetChildElement(m_pixelData, 1);
  if (!table) {
    table = m_table = m_ds.InsertElement(m_pixelData, 1, kTagItem, 0, 0, 0);
    if (!table)
      return VTDIC_ERR_MEMORY;
  } else if (table->length) {
    m_oldTable.resize(table->length);
    if (!m_ds.GetBinaryValue(table, m_oldTable.data(), table->length))
      return VTDIC_ERR_READ;
  }
  const uint32_t position = frame < m_starts.size()
                                ? ItemPosition(m_ds, m_pixelData, m_starts[frame])
                                : VTDIC_APPEND;
  m_item = m_ds.InsertElement(m_pixelData, 1, kTagItem, 0, 0, position);
  if (!m_item)
    return VTDIC_ERR_MEMORY;
  if (!m_ds.SetBinaryValue(m_item, bytes.data(), static_cast<uint32_t>(bytes.size())))
    return VTDIC_ERR_WRITE;
  m_starts.insert(m_starts.begin() + std::min<size_t>(frame, m_starts.size()), m_item);
  return WriteOffsetTable(m_ds, m_pixelData, m_starts);
}

void FrameSlot::Undo() {
  if (m_madeElement) {
    m_ds.DeleteElement(m_pixelData);
    m_pixelData = nullptr;
    return;
  }
  if (m_item)
    m_ds.DeleteElement(m_item);
  if (m_table)
    m_ds.DeleteElement(m_table);
  else if (m_item && m_ds.GetChildElement(m_pixelData, 1))
    m_ds.SetBinaryValue(m_ds.GetChildElement(m_pixelData, 1), m_oldTable.data(),
                        static_cast<uint32_t>(m_oldTable.size()));
  if (m_length)
    VDicomDSInternals::DeleteFileBinaryValue(m_ds, m_pixelData, m_offset, m_length);
  m_item = m_table = nullptr;
  m_length = 0;
}

} // namespace vtdic::imaging
