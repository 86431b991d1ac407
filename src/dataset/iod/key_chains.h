// The directory records of a data set and the tree their offset links form, as one scan of the
// Directory Record Sequence found them.
#ifndef VTDIC_DATASET_IOD_KEY_CHAINS_H
#define VTDIC_DATASET_IOD_KEY_CHAINS_H

#include <cstdint>
#include <utility>
#include <vector>

#include <vtdic/element.h>

namespace vtdic {

// The steps from one record to another.
enum class KeyStep : uint8_t {
  kNext, // on the same level
  kPrev,
  kChild, // the first record of the level below
  kParent,
  kWalkNext, // pre-order through the whole tree
  kWalkPrev
};

// Every key operation takes one snapshot and walks it: an operation costs one scan of the
// records however far it walks, and nothing is kept between operations, because the records
// may be changed by ordinary element operations at any time.
//
// Links come from files and may be damaged. A link to a record that another link has already
// reached, or to no record, counts as absent: the links that remain always form a tree (a
// record has at most one parent and one previous record), so every walk ends.
class KeyChains {
public:
  struct Record {
    _DICOMELEMENT *item;
    uint32_t offset;      // the item's record offset (never 0)
    uint32_t nextOffset;  // the target of its (0004,1400), 0 for none
    uint32_t lowerOffset; // the target of its (0004,1420), 0 for none
  };

  // records in item order; firstOffset is the target of the root-level (0004,1200), where the
  // top level starts.
  KeyChains(std::vector<Record> records, uint32_t firstOffset);

  bool Has(const _DICOMELEMENT *record) const { return IndexOf(record) != kNone; }
  // The first top-level record, or null when there is no record.
  _DICOMELEMENT *Top() const;
  // One step from a record of the snapshot; null at the end or for anything else.
  _DICOMELEMENT *Step(_DICOMELEMENT *record, KeyStep step) const;
  // The last record that repeated steps reach: the record itself when there is no step.
  _DICOMELEMENT *End(_DICOMELEMENT *record, KeyStep step) const;
  // The records below the record, in pre-order.
  std::vector<_DICOMELEMENT *> Below(_DICOMELEMENT *record) const;
  // The smallest record offset no record has.
  uint32_t AvailableOffset() const;

private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  struct Links {
    uint32_t next = kNone;
    uint32_t prev = kNone;
    uint32_t child = kNone;
    uint32_t parent = kNone;
    uint32_t walk = kNone;     // which tree of the forest
    uint32_t position = kNone; // in m_order
  };

  // The first record with each offset: open addressing in one block, offset 0 marking a free
  // slot (no record has it), so a snapshot costs no allocation per record.
  class OffsetIndex {
  public:
    explicit OffsetIndex(uint32_t count);
    void Add(uint32_t offset, uint32_t index);
    uint32_t Find(uint32_t offset) const; // kNone for 0 and for offsets no record has

  private:
    uint32_t SlotOf(uint32_t offset) const;
    std::vector<std::pair<uint32_t, uint32_t>> m_slots;
    uint32_t m_shift;
  };

  uint32_t IndexOf(const _DICOMELEMENT *record) const;
  uint32_t StepIndex(uint32_t index, KeyStep step) const;
  // targets: the records each record's next and lower-level links name.
  void Visit(uint32_t root, const std::vector<std::pair<uint32_t, uint32_t>> &targets,
             std::vector<bool> &reached);

  std::vector<Record> m_records;
  std::vector<Links> m_links;
  std::vector<uint32_t> m_order; // pre-order, tree by tree
  OffsetIndex m_byOffset;
};

} // namespace vtdic

#endif
