// Palette tables as the data set holds them: plain tables of 8 or 16-bit entries and segmented
// tables, expanded into one 16-bit entry per table index.
#ifndef VTDIC_IMAGING_PALETTE_TABLES_H
#define VTDIC_IMAGING_PALETTE_TABLES_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic::imaging {

// Expands the segmented words into `entries` table entries; entries the segments do not reach
// stay 0. 0; 201 an unknown opcode (or an indirect segment inside an indirect one); 9 a segment
// that runs past the words or an indirect offset outside them.
uint16_t DecodeSegmentedPaletteColorLUTData(const uint16_t *words, size_t wordCount,
                                            uint16_t *table, uint32_t entries);

// The entries of a plain table element: 16-bit words, or for 8-bit entries either one byte per
// entry (the standard's packed layout, told by a value of fewer than 2 x entries bytes) or one
// word per entry whose low byte counts. False when the value cannot be read.
bool ReadPlainTable(VDicomDS &ds, _DICOMELEMENT *element, uint32_t entries, int32_t bits,
                    std::vector<uint16_t> &table);
// The words of a whole element.
bool ReadWords(VDicomDS &ds, _DICOMELEMENT *element, std::vector<uint16_t> &words);
// The values of a whole segmented table element: 16-bit words, or for 8-bit entries its bytes,
// the segments of such tables being made of 8-bit values.
bool ReadSegments(VDicomDS &ds, _DICOMELEMENT *element, int32_t bits,
                  std::vector<uint16_t> &values);

} // namespace vtdic::imaging

#endif
