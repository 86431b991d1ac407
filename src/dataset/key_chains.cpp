/*
 * Turns the offset links of directory records into a fixed snapshot of trees, held as indexes into
 * one vector. The constructor maps offsets and items to indexes, then runs Visit from one root
 * after another, which fills both the links and the pre-order list. Step, End and Below translate
 * a record pointer to its index and answer from that result, so records inserted or deleted later
 * do not show up in it.
 */
#include "dataset/key_chains.h"

#include <utility>

namespace vtdic {

KeyChains::KeyChains(std::vector<Record> records, uint32_t firstOffset)
    : m_records(std::move(records)), m_links(m_records.size()) {
  const auto count = static_cast<uint32_t>(m_records.size());
  m_order.reserve(count);
  m_byOffset.reserve(count);
  m_byItem.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // With duplicate offsets emplace keeps the first record; links never reach the later ones,
    // which become roots of their own.
    m_byOffset.emplace(m_records[i].offset, i);
    m_byItem.emplace(m_records[i].item, i);
  }
  // Trees grow from the record (0004,1200) names, then from the records no link names, then
  // from what only a cycle of links reaches.
  std::vector<bool> named(count, false);
  for (const Record &record : m_records)
    for (const uint32_t target : {record.nextOffset, record.lowerOffset})
      if (auto found = m_byOffset.find(target); target && found != m_byOffset.end())
        named[found->second] = true;
  std::vector<bool> reached(count, false);
  if (auto first = m_byOffset.find(firstOffset); firstOffset && first != m_byOffset.end())
    Visit(first->second, reached);
  // If the first offset names B while A's next link also names B, B is already reached, so A
  // becomes a separate root without a next.
  for (uint32_t i = 0; i < count; ++i)
    if (!named[i])
      Visit(i, reached);
  for (uint32_t i = 0; i < count; ++i)
    Visit(i, reached);
}

// Pre-order from a root: each record, then the levels below it, then the rest of its level.
// A link is taken only to a record no link has reached yet.
void KeyChains::Visit(uint32_t root, std::vector<bool> &reached) {
  if (reached[root])
    return;
  // One number per tree, one above the last visited record's, so the walk steps can tell where a
  // tree ends.
  const uint32_t walk = m_order.empty() ? 0 : m_links[m_order.back()].walk + 1;
  auto take = [&](uint32_t target) {
    auto found = m_byOffset.find(target);
    if (!target || found == m_byOffset.end() || reached[found->second])
      return kNone;
    reached[found->second] = true;
    return found->second;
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
    // Next is taken before child: a record whose two links name the same target gets it as its
    // next, not below it.
    const uint32_t next = take(m_records[index].nextOffset);
    const uint32_t child = take(m_records[index].lowerOffset);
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
  auto found = m_byItem.find(record);
  return found == m_byItem.end() ? kNone : found->second;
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
    // With order A, B, C and walks 0, 0, 1, the step from B gives kNone, because C starts another
    // tree.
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
  // This ends even when the stored offsets form a cycle, since Visit lets each record be taken
  // only once.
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
    // Climbs from the candidate towards its root; the first one that does not pass through the
    // record ends the run.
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
  // Starts at 1 because 0 means no link; gaps are reused, so offsets 1, 2 and 4 give 3.
  uint32_t offset = 1;
  while (m_byOffset.count(offset))
    ++offset;
  return offset;
}

} // namespace vtdic
