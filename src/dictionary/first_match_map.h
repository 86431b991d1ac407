// A map from 32-bit keys to the first value stored for each key: the lookup index of the
// dictionaries, where the first matching entry in table order wins.
#ifndef VTDIC_DICTIONARY_FIRST_MATCH_MAP_H
#define VTDIC_DICTIONARY_FIRST_MATCH_MAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtdic {

class FirstMatchMap {
public:
  void Clear();
  // The value stored for the key, or null.
  void *Lookup(uint32_t key) const;
  // Stores a non-null value unless the key has one already; false when memory runs out.
  bool InsertIfAbsent(uint32_t key, void *value);
  // Room for this many keys without rehashing; false when memory runs out.
  bool Reserve(size_t keys);
  size_t Size() const { return m_used; }

private:
  struct Slot {
    uint32_t key;
    void *value; // null: empty slot
  };
  size_t SlotOf(uint32_t key) const;
  bool Resize(size_t slots);

  std::vector<Slot> m_slots; // open addressing, linear probing, size a power of two
  size_t m_used = 0;
};

} // namespace vtdic

#endif
