// Segmented palette tables: discrete, linear and indirect segments expanded into a table.
// Every length is checked against the words left and the arithmetic is 64-bit, so a table from
// a file can neither overrun its words nor wrap.
#include "imaging/palette_tables.h"

namespace vtdic::imaging {
namespace {

enum : uint16_t { kDiscrete = 0, kLinear = 1, kIndirect = 2 };

struct Expansion {
  const uint16_t *words;
  size_t wordCount;
  uint16_t *table;
  uint32_t entries;
  uint32_t written = 0;
  uint16_t previous = 0;

  void Put(uint16_t value) {
    if (written < entries)
      table[written++] = value;
    previous = value;
  }
  bool Full() const { return written >= entries; }

  // Decodes `segments` segments from word `at` on (all when segments is SIZE_MAX);
  // nested: inside an indirect segment, where only discrete and linear ones may stand.
  uint16_t Run(size_t at, size_t segments, bool nested) {
    for (size_t done = 0; done < segments && at < wordCount && !Full(); ++done) {
      const uint16_t opcode = words[at];
      if (at + 1 >= wordCount)
        return VTDIC_ERR_ARGUMENT;
      const uint32_t length = words[at + 1];
      if (opcode == kDiscrete) {
        if (at + 2 + length > wordCount)
          return VTDIC_ERR_ARGUMENT;
        for (uint32_t i = 0; i < length; ++i)
          Put(words[at + 2 + i]);
        at += 2 + length;
      } else if (opcode == kLinear) {
        if (at + 2 >= wordCount)
          return VTDIC_ERR_ARGUMENT;
        const int64_t start = previous;
        const int64_t target = words[at + 2];
        for (uint32_t i = 1; i <= length; ++i)
          Put(static_cast<uint16_t>(start + (target - start) * i / length));
        at += 3;
      } else if (opcode == kIndirect && !nested) {
        if (at + 3 >= wordCount)
          return VTDIC_ERR_ARGUMENT;
        // The byte offset is 32 bits, low word first.
        const uint64_t offset = uint64_t{words[at + 2]} | uint64_t{words[at + 3]} << 16;
        if (offset % 2 != 0 || offset / 2 >= wordCount)
          return VTDIC_ERR_ARGUMENT;
        if (uint16_t result = Run(static_cast<size_t>(offset / 2), length, true))
          return result;
        at += 4;
      } else {
        return VTDIC_ERR_LUT_STRUCTURE;
      }
    }
    return VTDIC_OK;
  }
};

} // namespace

uint16_t DecodeSegmentedPaletteColorLUTData(const uint16_t *words, size_t wordCount,
                                            uint16_t *table, uint32_t entries) {
  if (!words || !table)
    return VTDIC_ERR_ARGUMENT;
  for (uint32_t i = 0; i < entries; ++i)
    table[i] = 0;
  Expansion expansion{words, wordCount, table, entries};
  return expansion.Run(0, SIZE_MAX, false);
}

} // namespace vtdic::imaging
