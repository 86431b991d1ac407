// The frame index of encapsulated pixel data. The first item is the Basic Offset Table; which
// of the items after it begin a frame comes, in order of trust, from the offset table, from
// Number of Frames (one item per frame, or one frame), or from the codec's start markers.
#include "imaging/frame_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/image_info.h"
#include "imaging/imaging_state.h"

namespace vtdic::imaging {
namespace {

constexpr uint32_t kJ2kSearchBytes = 512;
constexpr uint8_t kJ2kStart[] = {0xFF, 0x4F, 0xFF, 0x51};       // SOC followed by SIZ
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF};

_DICOMELEMENT *AsElement(_DICOMLINK *link) { return reinterpret_cast<_DICOMELEMENT *>(link); }

bool StartsWith(const uint8_t *bytes, uint32_t length, const uint8_t *prefix, uint32_t size) {
  return length >= size && std::memcmp(bytes, prefix, size) == 0;
}

// A JPEG 2000 frame starts with a codestream (SOC, SIZ) or a JP2 file; a small frame counts
// too, so only the bytes it has are searched.
bool StartsFrame(VDicomDS &ds, _DICOMELEMENT *item, int32_t compression) {
  if (compression == 6 || compression == 7) {
    std::array<uint8_t, kJ2kSearchBytes> head;
    const uint32_t length = std::min(item->length, kJ2kSearchBytes);
    if (length < sizeof kJ2kStart || !ds.GetBinaryValue(item, head.data(), 0, length))
      return false;
    if (StartsWith(head.data(), length, kJp2Signature, sizeof kJp2Signature))
      return true;
    return std::search(head.begin(), head.begin() + length, std::begin(kJ2kStart),
                       std::end(kJ2kStart)) != head.begin() + length;
  }
  if (compression >= 2 && compression <= 5) {
    uint8_t head[sizeof kJpegStart];
    return item->length > 2 && ds.GetBinaryValue(item, head, 0, sizeof head) &&
           StartsWith(head, sizeof head, kJpegStart, sizeof kJpegStart);
  }
  return true;
}

// The frames the offset table names, when each of its entries is the start of an item (the
// first one 0, all increasing); false when the table is empty or does not fit the items.
bool FromOffsetTable(VDicomDS &ds, _DICOMELEMENT *table,
                     const std::vector<_DICOMELEMENT *> &fragments,
                     std::vector<_DICOMELEMENT *> &starts) {
  const uint32_t entries = table->length / 4;
  if (table->length % 4 != 0 || entries == 0 || entries > fragments.size())
    return false;
  std::vector<uint8_t> bytes(table->length);
  if (!ds.GetBinaryValue(table, bytes.data(), 0, table->length))
    return false;
  uint32_t next = 0;
  uint64_t position = 0;
  for (_DICOMELEMENT *fragment : fragments) {
    if (next < entries) {
      const uint8_t *entry = bytes.data() + 4 * next;
      const uint32_t offset = uint32_t{entry[0]} | uint32_t{entry[1]} << 8 |
                              uint32_t{entry[2]} << 16 | uint32_t{entry[3]} << 24;
      if (offset < position)
        return false;
      if (offset == position) {
        starts.push_back(fragment);
        ++next;
      }
    }
    position += 8 + uint64_t{fragment->length};
  }
  return next == entries && starts.front() == fragments.front();
}

FrameIndex Build(VDicomDS &ds, _DICOMELEMENT *pixelData, int32_t compression) {
  FrameIndex index;
  std::vector<_DICOMELEMENT *> items;
  for (_DICOMLINK *walk = pixelData->link.firstChild; walk; walk = walk->next) {
    _DICOMELEMENT *item = AsElement(walk);
    if (item->tag != kTagItem || item->length == VTDIC_UNDEFINED_LENGTH) {
      index.result = VTDIC_ERR_FRAME;
      return index;
    }
    items.push_back(item);
  }
  if (items.size() <= 1) {
    // Only the offset table: a value of its own is taken as the one frame.
    if (!items.empty() && items[0]->length >= 4)
      index.starts.push_back(items[0]);
    return index;
  }
  const std::vector<_DICOMELEMENT *> fragments(items.begin() + 1, items.end());
  if (FromOffsetTable(ds, items[0], fragments, index.starts))
    return index;
  index.starts.clear();
  int32_t frames = 0;
  if (ds.FindGetValue(pixelData, kTagNumberOfFrames, &frames, 0, 1, VTDIC_VALUE_LONG) == 1) {
    if (static_cast<uint64_t>(frames) == fragments.size()) {
      index.starts = fragments;
      return index;
    }
    if (frames == 1) {
      index.starts.push_back(fragments.front());
      return index;
    }
  }
  // The first fragment always begins frame 0; later ones begin a frame by their markers.
  index.starts.push_back(fragments.front());
  for (size_t i = 1; i < fragments.size(); ++i)
    if (StartsFrame(ds, fragments[i], compression))
      index.starts.push_back(fragments[i]);
  return index;
}

} // namespace

const FrameIndex &FrameIndexCache::Encapsulated(VDicomDS &ds, _DICOMELEMENT *pixelData,
                                                int32_t compression) {
  const uint64_t stamp = ChangesOf(ds);
  if (stamp != m_stamp) {
    // Any change may have moved, resized or freed items: nothing kept is trusted.
    m_indexes.clear();
    m_stamp = stamp;
  }
  auto found = m_indexes.find(pixelData);
  if (found == m_indexes.end())
    found = m_indexes.emplace(pixelData, Build(ds, pixelData, compression)).first;
  return found->second;
}

void FrameIndexCache::Inserted(VDicomDS &ds, _DICOMELEMENT *pixelData, uint32_t frame,
                               _DICOMELEMENT *item, uint64_t stamp) {
  auto found = m_indexes.find(pixelData);
  if (stamp != m_stamp || found == m_indexes.end() || found->second.result) {
    m_indexes.clear();
    m_stamp = ~uint64_t{0};
    return;
  }
  FrameIndex index = std::move(found->second);
  m_indexes.clear(); // other elements' items may have moved with the change
  std::vector<_DICOMELEMENT *> &starts = index.starts;
  starts.insert(starts.begin() + std::min<size_t>(frame, starts.size()), item);
  m_indexes.emplace(pixelData, std::move(index));
  m_stamp = ChangesOf(ds);
}

_DICOMELEMENT *NextFragment(_DICOMELEMENT *item) { return AsElement(item->link.next); }

_DICOMELEMENT *FrameEnd(const FrameIndex &index, uint32_t frame) {
  return frame + 1 < index.starts.size() ? index.starts[frame + 1] : nullptr;
}

uint16_t WriteOffsetTable(VDicomDS &ds, _DICOMELEMENT *pixelData,
                          const std::vector<_DICOMELEMENT *> &starts) {
  _DICOMELEMENT *table = ds.GetChildElement(pixelData, 1);
  std::vector<uint8_t> entries;
  size_t next = 0;
  uint64_t position = 0;
  for (_DICOMELEMENT *item = NextFragment(table); item && next < starts.size();
       item = NextFragment(item)) {
    if (item == starts[next]) {
      if (position > UINT32_MAX) {
        entries.clear();
        break;
      }
      for (int shift = 0; shift < 32; shift += 8)
        entries.push_back(static_cast<uint8_t>(position >> shift));
      ++next;
    }
    position += 8 + uint64_t{item->length};
  }
  const auto length = static_cast<uint32_t>(entries.size());
  return ds.SetBinaryValue(table, entries.data(), length) ? VTDIC_OK : VTDIC_ERR_WRITE;
}

} // namespace vtdic::imaging
