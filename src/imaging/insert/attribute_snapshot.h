// The elements an insertion may change beside the pixel data: the image attributes (group
// 0028), the lossy compression and IOD-specific elements, the overlays, and the transfer
// syntax. Kept before the first change, so that a failure puts the data set back as it was.
#ifndef VTDIC_IMAGING_INSERT_ATTRIBUTE_SNAPSHOT_H
#define VTDIC_IMAGING_INSERT_ATTRIBUTE_SNAPSHOT_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

class AttributeSnapshot {
public:
  // Keeps the watched elements of the level that holds the pixel data (null: the root level)
  // and the transfer syntax. Kept() is false when a value could not be read.
  AttributeSnapshot(VDicomDS &ds, _DICOMELEMENT *level);
  AttributeSnapshot(const AttributeSnapshot &) = delete;
  AttributeSnapshot &operator=(const AttributeSnapshot &) = delete;

  bool Kept() const { return m_kept; }
  // Deletes the watched elements added since, and writes back the kept ones (inserted again
  // where they were deleted).
  void Restore();

private:
  struct Element {
    _DICOMELEMENT *level;
    uint32_t tag;
    uint16_t vr;
    std::vector<uint8_t> bytes;
    _DICOMELEMENT *copy = nullptr; // a sequence's copy in m_sequences
  };
  void Keep(_DICOMELEMENT *level, _DICOMELEMENT *element);
  const Element *Find(_DICOMELEMENT *level, uint32_t tag) const;
  void RestoreLevel(_DICOMELEMENT *level);

  VDicomDS &m_ds;
  _DICOMELEMENT *m_level;
  std::vector<Element> m_elements;
  std::unique_ptr<VDicomDS> m_sequences;
  bool m_kept = true;
};

} // namespace vtdic::imaging

#endif
