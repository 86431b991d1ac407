// The segment arrays of an element record. The three arrays share one block from the value
// allocator, with room to grow, so that an element costs one allocation besides its node.
#ifndef VTDIC_DATASET_STORAGE_SEGMENTS_H
#define VTDIC_DATASET_STORAGE_SEGMENTS_H

#include <cstdint>

#include <vtdic/element.h>

namespace vtdic {

// Offset of the placeholder segment of an element that has no value yet.
constexpr uint32_t kPlaceholderOffset = 0xFFFFFFFFu;

// Gives the element one placeholder segment (offset kPlaceholderOffset, length 0) in file.
bool InitSegments(_DICOMELEMENT *element, VDicomFile *file);
void FreeSegments(_DICOMELEMENT *element);
// Opens count uninitialised entries before index (index == segmentCount appends).
bool InsertSegments(_DICOMELEMENT *element, uint32_t index, uint32_t count);
// Removes count entries from index on.
void RemoveSegments(_DICOMELEMENT *element, uint32_t index, uint32_t count);

} // namespace vtdic

#endif
