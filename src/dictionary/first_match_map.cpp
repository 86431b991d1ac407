#include "dictionary/first_match_map.h"

#include <new>

namespace vtdic {

void FirstMatchMap::Clear() {
  m_slots.clear();
  m_used = 0;
}

size_t FirstMatchMap::SlotOf(uint32_t key) const {
  // Fibonacci hashing spreads tags whose low bits repeat (element numbers) over the table.
  const size_t mask = m_slots.size() - 1;
  size_t slot = (static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32 & mask;
  while (m_slots[slot].value && m_slots[slot].key != key)
    slot = (slot + 1) & mask;
  return slot;
}

void *FirstMatchMap::Lookup(uint32_t key) const {
  if (m_slots.empty())
    return nullptr;
  return m_slots[SlotOf(key)].value;
}

bool FirstMatchMap::Resize(size_t slots) {
  std::vector<Slot> old;
  try {
    old.swap(m_slots);
    m_slots.assign(slots, Slot{0, nullptr});
  } catch (const std::bad_alloc &) {
    m_slots.swap(old);
    return false;
  }
  for (const Slot &slot : old)
    if (slot.value)
      m_slots[SlotOf(slot.key)] = slot;
  return true;
}

bool FirstMatchMap::Reserve(size_t keys) {
  // The load stays at or below one half so probe runs stay short.
  size_t slots = m_slots.empty() ? 64 : m_slots.size();
  while (slots < keys * 2)
    slots *= 2;
  return slots == m_slots.size() || Resize(slots);
}

bool FirstMatchMap::InsertIfAbsent(uint32_t key, void *value) {
  if (!Reserve(m_used + 1))
    return false;
  Slot &slot = m_slots[SlotOf(key)];
  if (!slot.value) {
    slot = Slot{key, value};
    ++m_used;
  }
  return true;
}

} // namespace vtdic
