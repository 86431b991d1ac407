/*
 * Keeps an element's file, offset and length arrays in one allocated block, where entry i of the
 * three arrays describes one segment. The element holds just the array pointers and the count; the
 * capacity sits in a header in front of the first array and is found by stepping back from
 * segmentFiles. Inserting opens a gap and may move everything to a larger block, while removing
 * closes a gap and keeps the block. The element's length is not touched here, so callers adjust it
 * themselves.
 */
#include "dataset/storage/segments.h"

#include <cstring>

#include "core/allocator.h"

namespace vtdic {
namespace {

// The block: a header with the capacity, then the file pointers, offsets and lengths.
struct SegmentBlockHeader {
  uint64_t capacity; // 8 bytes keep the pointer array aligned
};
constexpr size_t kHeaderSize = sizeof(SegmentBlockHeader);
// With 8-byte pointers an entry takes 16 bytes, so the largest block is 0xFFFFFFF8 bytes, which
// still fits in 32 bits.
constexpr uint32_t kMaxCapacity = 0x0FFFFFFFu;

// Needs a non-null segmentFiles, since the header address is computed from it.
SegmentBlockHeader *HeaderOf(const _DICOMELEMENT *element) {
  auto *files = reinterpret_cast<uint8_t *>(element->segmentFiles);
  return reinterpret_cast<SegmentBlockHeader *>(files - kHeaderSize);
}

// Points the three arrays of the element into a new block of the given capacity.
bool AllocateBlock(_DICOMELEMENT *element, uint32_t capacity) {
  const size_t entry = sizeof(VDicomFile *) + 2 * sizeof(uint32_t);
  auto *block = static_cast<uint8_t *>(ValueAlloc(1, kHeaderSize + capacity * entry));
  if (!block)
    return false;
  reinterpret_cast<SegmentBlockHeader *>(block)->capacity = capacity;
  element->segmentFiles = reinterpret_cast<VDicomFile **>(block + kHeaderSize);
  // The pointers come first because they need the stricter alignment. With 8-byte pointers and
  // capacity 4, files start at byte 8, offsets at 40 and lengths at 56.
  element->segmentOffsets = reinterpret_cast<uint32_t *>(element->segmentFiles + capacity);
  element->segmentLengths = element->segmentOffsets + capacity;
  return true;
}

// Moves count entries of the three arrays from index `from` of source to index `to` of
// destination, which is the same element (ranges may overlap) or one with a new block.
void MoveEntries(const _DICOMELEMENT &destination, uint32_t to, const _DICOMELEMENT &source,
                 uint32_t from, uint32_t count) {
  std::memmove(destination.segmentFiles + to, source.segmentFiles + from,
               count * sizeof(VDicomFile *));
  std::memmove(destination.segmentOffsets + to, source.segmentOffsets + from,
               count * sizeof(uint32_t));
  std::memmove(destination.segmentLengths + to, source.segmentLengths + from,
               count * sizeof(uint32_t));
}

} // namespace

bool InitSegments(_DICOMELEMENT *element, VDicomFile *file) {
  if (!AllocateBlock(element, 1))
    return false;
  element->segmentFiles[0] = file;
  element->segmentOffsets[0] = kPlaceholderOffset;
  element->segmentLengths[0] = 0;
  element->segmentCount = 1;
  return true;
}

void FreeSegments(_DICOMELEMENT *element) {
  if (element->segmentFiles)
    ValueFree(HeaderOf(element));
  element->segmentFiles = nullptr;
  element->segmentOffsets = nullptr;
  element->segmentLengths = nullptr;
  element->segmentCount = 0;
}

bool InsertSegments(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  const uint32_t old = element->segmentCount;
  // Comparing with the room left, rather than adding first, keeps old + count from wrapping.
  if (index > old || count > kMaxCapacity - old)
    return false;
  const uint32_t needed = old + count;
  const uint32_t tail = old - index;
  if (element->segmentFiles && needed <= HeaderOf(element)->capacity) {
    MoveEntries(*element, index + count, *element, index, tail);
  } else {
    // The new block is built in a copy, so a failed allocation leaves the element as it was.
    _DICOMELEMENT grown = *element;
    uint32_t capacity =
        element->segmentFiles ? static_cast<uint32_t>(HeaderOf(element)->capacity) : 1;
    // Doubling from capacity 4 for 9 entries goes through 8 to 16.
    while (capacity < needed)
      capacity = capacity > kMaxCapacity / 2 ? kMaxCapacity : capacity * 2;
    if (!AllocateBlock(&grown, capacity))
      return false;
    if (element->segmentFiles) {
      MoveEntries(grown, 0, *element, 0, index);
      // Both parts go straight to their final places, leaving the gap between them.
      MoveEntries(grown, index + count, *element, index, tail);
      ValueFree(HeaderOf(element));
    }
    element->segmentFiles = grown.segmentFiles;
    element->segmentOffsets = grown.segmentOffsets;
    element->segmentLengths = grown.segmentLengths;
  }
  element->segmentCount = needed;
  return true;
}

void RemoveSegments(_DICOMELEMENT *element, uint32_t index, uint32_t count) {
  const uint32_t old = element->segmentCount;
  if (index >= old || count == 0)
    return;
  // An oversized count means up to the end.
  if (count > old - index)
    count = old - index;
  MoveEntries(*element, index, *element, index + count, old - index - count);
  element->segmentCount = old - count;
}

} // namespace vtdic
