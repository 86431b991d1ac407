// Lookup index of a dictionary table whose answer is the first entry, in table order, that
// matches a 32-bit key. Exact entries go into a hash map, each key mapped to its answer (the
// entry itself, or an earlier pattern entry that matches it); pattern entries are kept in
// table order and tried when the map misses, and the answers for such keys are remembered.
// Appending keeps the index current; any other change invalidates it and the next lookup
// rebuilds it. Without memory for it, lookups walk the table, which gives the same answers.
//
// Rules supplies: static uint32_t Key(const Record *) (exact entries only),
// static bool IsExact(const Record *), static bool Matches(const Record *, uint32_t key).
#ifndef VTDIC_DICTIONARY_FIRST_MATCH_INDEX_H
#define VTDIC_DICTIONARY_FIRST_MATCH_INDEX_H

#include <cstdint>
#include <new>
#include <vector>

#include "dictionary/first_match_map.h"

namespace vtdic {

template <typename Record, typename Rules> class FirstMatchIndex {
public:
  // The table was emptied.
  void Clear() {
    m_exact.Clear();
    m_misses.Clear();
    m_patterns.clear();
    m_valid = true;
  }
  // Entries were removed.
  void Invalidate() { m_valid = false; }
  // Room for this many exact entries, so filling a table does not rehash on the way.
  void Reserve(uint32_t entries) { m_exact.Reserve(entries); }
  // An entry was appended at the end of the table.
  void Append(Record *entry) {
    if (m_valid && !Add(entry))
      m_valid = false;
  }

  Record *Find(Record *first, uint32_t key) {
    if (!m_valid)
      m_valid = Rebuild(first);
    if (!m_valid)
      return FindLinear(first, key);
    if (void *answer = m_exact.Lookup(key))
      return static_cast<Record *>(answer);
    if (void *answer = m_misses.Lookup(key))
      return answer == NoEntry() ? nullptr : static_cast<Record *>(answer);
    Record *answer = FindPattern(key);
    // Keys without an exact entry are mostly private tags met again and again; the memory
    // for remembering them is bounded.
    if (m_misses.Size() >= kMaxMisses)
      m_misses.Clear();
    m_misses.InsertIfAbsent(key, answer ? static_cast<void *>(answer) : NoEntry());
    return answer;
  }

  // The plain walk from the first entry: what the index answers, without the index.
  static Record *FindLinear(Record *first, uint32_t key) {
    for (Record *entry = first; entry; entry = Next(entry))
      if (Rules::Matches(entry, key))
        return entry;
    return nullptr;
  }

private:
  static constexpr size_t kMaxMisses = 4096;

  static Record *Next(Record *entry) { return reinterpret_cast<Record *>(entry->link.next); }
  void *NoEntry() { return &m_misses; } // any address that is not an entry

  Record *FindPattern(uint32_t key) const {
    for (Record *pattern : m_patterns)
      if (Rules::Matches(pattern, key))
        return pattern;
    return nullptr;
  }

  bool Add(Record *entry) {
    if (!Rules::IsExact(entry)) {
      try {
        m_patterns.push_back(entry);
      } catch (const std::bad_alloc &) {
        return false;
      }
      m_misses.Clear(); // remembered misses may match the new pattern
      return true;
    }
    // All patterns so far come earlier in the table than the new entry.
    const uint32_t key = Rules::Key(entry);
    Record *pattern = FindPattern(key);
    return m_exact.InsertIfAbsent(key, pattern ? pattern : entry);
  }

  bool Rebuild(Record *first) {
    m_exact.Clear();
    m_misses.Clear();
    m_patterns.clear();
    for (Record *entry = first; entry; entry = Next(entry))
      if (!Add(entry))
        return false;
    return true;
  }

  FirstMatchMap m_exact;
  FirstMatchMap m_misses;
  std::vector<Record *> m_patterns;
  bool m_valid = true;
};

} // namespace vtdic

#endif
