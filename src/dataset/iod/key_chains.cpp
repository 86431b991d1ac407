#include "dataset/iod/key_chains.h"

#include <cstddef>
#include <utility>

namespace vtdic {

KeyChains::OffsetIndex::OffsetIndex(uint32_t count) {
  uint32_t bits = 4;
  while ((uint64_t{1} << bits) < 2 * uint64_t{count})
    ++bits;
  m_slots.assign(std::size_t{1} << bits, {0, kNone});
  m_shift = 32 - bits;
}

// The high bits of a multiplicative hash: offsets in a file are often multiples of a large
// power of two, which low bits would crowd into few slots.
uint32_t KeyChains::OffsetIndex::SlotOf(uint32_t offset) const {
  const auto mask = static_cast<uint32_t>(m_slots.size() - 1);
  uint32_t slot = (offset * 0x9E3779B1u) >> m_shift;
  while (m_slots[slot].first != 0 && m_slots[slot].first != offset)
    slot = (slot + 1) & mask;
  return slot;
}

void KeyChains::OffsetIndex::Add(uint32_t offset, uint32_t index) {
  auto &slot = m_slots[SlotOf(offset)];
  if (slot.first == 0) // a later record with the same offset is never found by it
    slot = {offset, index};
}

uint32_t KeyChains::OffsetIndex::Find(uint32_t offset) const {
  return offset ? m_slots[SlotOf(offset)].second : kNone;
}

KeyChains::KeyChains(std::vector<Record> records, uint32_t firstOffset)
    : m_records(std::move(records)), m_links(m_records.size()),
      m_byOffset(static_cast<uint32_t>(m_records.size())) {
  const auto count = static_cast<uint32_t>(m_records.size());
  m_order.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    m_byOffset.Add(m_records[i].offset, i);
  std::vector<std::pair<uint32_t, uint32_t>> targets(count);
  std::vector<bool> named(count, false);
  for (uint32_t i = 0; i < count; ++i) {
    targets[i] = {m_byOffset.Find(m_records[i].nextOffset),
                  m_byOffset.Find(m_records[i].lowerOffset)};
    for (const uint32_t target : {targets[i].first, targets[i].second})
      if (target != kNone)
        named[target] = true;
  }
  // Trees grow from the record (0004,1200) names, then from the records no link names, then
  // from what only a cycle of links reaches.
  std::vector<bool> reached(count, false);
  if (const uint32_t first = m_byOffset.Find(firstOffset); first != kNone)
    Visit(first, targets, reached);
  for (uint32_t i = 0; i < count; ++i)
    if (!named[i])
      Visit(i, targets, reached);
  for (uint32_t i = 0; i < count; ++i)
    Visit(i, targets, reached);
}

// Pre-order from a root: each record, then the levels below it, then the rest of its level.
// A link is taken only to a record no link has reached yet.
void KeyChains::Visit(uint32_t root, const std::vector<std::pair<uint32_t, uint32_t>> &targets,
                      std::vector<bool> &reached) {
  if (reached[root])
    return;
  const uint32_t walk = m_order.empty() ? 0 : m_links[m_order.back()].walk + 1;
  auto take = [&](uint32_t target) {
    if (target == kNone || reached[target])
      return kNone;
    reached[target] = true;
    return target;
  };
  reached[root] = true;
  std::vector<uint32_t> pending{root};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    Links &links = m_links[index];
    links.walk = walk;
    links.position = static_cast<uint32_t>(m_order.size());
    m_order.push_back(index);
    const uint32_t next = take(targets[index].first);
    const uint32_t child = take(targets[index].second);
    if (next != kNone) {
      links.next = next;
      m_links[next].prev = index;
      m_links[next].parent = links.parent;
      pending.push_back(next);
    }
    if (child != kNone) { // pushed last: its level comes before the rest of this one
      links.child = child;
      m_links[child].parent = index;
      pending.push_back(child);
    }
  }
}

uint32_t KeyChains::IndexOf(const _DICOMELEMENT *record) const {
  for (uint32_t i = 0; i < m_records.size(); ++i)
    if (m_records[i].item == record)
      return i;
  return kNone;
}

uint32_t KeyChains::StepIndex(uint32_t index, KeyStep step) const {
  const Links &links = m_links[index];
  switch (step) {
  case KeyStep::kNext:
    return links.next;
  case KeyStep::kPrev:
    return links.prev;
  case KeyStep::kChild:
    return links.child;
  case KeyStep::kParent:
    return links.parent;
  case KeyStep::kWalkNext: {
    const uint32_t position = links.position + 1;
    return position < m_order.size() && m_links[m_order[position]].walk == links.walk
               ? m_order[position]
               : kNone;
  }
  case KeyStep::kWalkPrev:
    return links.position > 0 && m_links[m_order[links.position - 1]].walk == links.walk
               ? m_order[links.position - 1]
               : kNone;
  }
  return kNone;
}

_DICOMELEMENT *KeyChains::Top() const {
  return m_order.empty() ? nullptr : m_records[m_order.front()].item;
}

_DICOMELEMENT *KeyChains::Step(_DICOMELEMENT *record, KeyStep step) const {
  const uint32_t index = IndexOf(record);
  if (index == kNone)
    return nullptr;
  const uint32_t to = StepIndex(index, step);
  return to == kNone ? nullptr : m_records[to].item;
}

_DICOMELEMENT *KeyChains::End(_DICOMELEMENT *record, KeyStep step) const {
  uint32_t index = IndexOf(record);
  if (index == kNone)
    return nullptr;
  for (uint32_t to; (to = StepIndex(index, step)) != kNone;)
    index = to;
  return m_records[index].item;
}

std::vector<_DICOMELEMENT *> KeyChains::Below(_DICOMELEMENT *record) const {
  std::vector<_DICOMELEMENT *> below;
  const uint32_t index = IndexOf(record);
  if (index == kNone)
    return below;
  // In pre-order the records below a record follow it directly.
  for (uint32_t position = m_links[index].position + 1; position < m_order.size(); ++position) {
    uint32_t up = m_links[m_order[position]].parent;
    while (up != kNone && up != index)
      up = m_links[up].parent;
    if (up == kNone)
      break;
    below.push_back(m_records[m_order[position]].item);
  }
  return below;
}

uint32_t KeyChains::AvailableOffset() const {
  uint32_t offset = 1; // at most one more than there are records
  while (m_byOffset.Find(offset) != kNone)
    ++offset;
  return offset;
}

} // namespace vtdic
