// VDicomDS: element values as segments of files. Reading gathers the segments; every change
// writes new bytes at the end of the scratch storage and rearranges the segment list, so the
// input is never written to.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>

#include "core/allocator.h"
#include "dataset/storage/byte_order.h"
#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/storage/segments.h"

using namespace vtdic;

namespace {

// Pieces in which values are converted between byte orders (cut down to whole units).
constexpr uint32_t kConversionPiece = 16384;
// Pieces in which values are copied out to other files.
constexpr uint32_t kCopyPiece = 51200;
constexpr uint32_t kSmallCopyPiece = 1024;

bool IsUndefined(const _DICOMELEMENT *element) { return element->length == VTDIC_UNDEFINED_LENGTH; }

// NUL for UI and binary data (VRs not in the table count as binary), a space for text.
uint8_t FillByteFor(uint16_t vr) {
  if (vr == kVrUI || !VDicomVR::Find(vr) || (VDicomVR::GetKind(vr) & VTDIC_VR_BINARY))
    return 0x00;
  return 0x20;
}

// Length of the next piece of a pass in pieces of `piece` bytes that starts `phase` bytes into
// a unit: the first piece ends on a unit boundary, so that no later piece splits a unit.
uint32_t NextPiece(uint32_t remaining, uint32_t piece, uint32_t phase) {
  return std::min(remaining, piece - phase);
}

// The segment holding byte position of a value with bytes (clamped to the last byte); position
// becomes the offset inside it. The last segment is looked at first, so that work at the end of
// a value (appending piece after piece, as frames are) costs the same however many segments it
// has; otherwise the walk starts at the hint when it holds for the value and lies before the
// position, so that reading from front to back finds each position near the last, and the hint
// is left at the segment found.
uint32_t SegmentAt(const _DICOMELEMENT *element, uint32_t *position,
                   VDicomDSState::SegmentHint &hint, uint64_t changes) {
  uint32_t within = std::min(*position, element->length - 1);
  const uint32_t last = element->segmentCount - 1;
  const uint32_t lastLength = std::min(element->segmentLengths[last], element->length);
  const uint32_t lastStart = element->length - lastLength;
  if (within >= lastStart) {
    *position = within - lastStart;
    return last;
  }
  uint32_t index = 0, start = 0;
  if (hint.element == element && hint.changes == changes && hint.index < last &&
      hint.start <= within) {
    index = hint.index;
    start = hint.start;
  }
  for (; index < last && within - start >= element->segmentLengths[index]; ++index)
    start += element->segmentLengths[index];
  hint = {element, changes, index, start};
  *position = within - start;
  return index;
}

} // namespace

bool VDicomDS::StoredLittleEndian(const _DICOMELEMENT *element) const {
  return (m_flags & VTDIC_DS_LITTLE_ENDIAN) || TagGroup(element->tag) == 0x0002;
}

uint32_t VDicomDS::GetFileBinaryIndex(_DICOMELEMENT *element, uint32_t *position) {
  if (!element || !position || IsUndefined(element) || element->length == 0 ||
      element->segmentCount == 0) {
    if (position)
      *position = 0;
    return 0;
  }
  return SegmentAt(element, position, m_pState->segmentHint, m_pState->changes);
}

bool VDicomDS::ReadStored(const _DICOMELEMENT *element, uint8_t *buffer, uint32_t offset,
                          uint32_t length) {
  uint32_t within = offset;
  uint32_t index = GetFileBinaryIndex(const_cast<_DICOMELEMENT *>(element), &within);
  for (; length; ++index, within = 0) {
    if (index >= element->segmentCount || within > element->segmentLengths[index])
      return false;
    const uint32_t take = std::min(length, element->segmentLengths[index] - within);
    VDicomFile *file = element->segmentFiles[index];
    if (take &&
        (!file || !file->Seek(int64_t{element->segmentOffsets[index]} + within, kSeekStart) ||
         !file->Read(buffer, take)))
      return false;
    buffer += take;
    length -= take;
  }
  return true;
}

bool VDicomDS::OverwriteStored(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset,
                               uint32_t length) {
  ++m_pState->changes;
  uint32_t within = offset;
  uint32_t index = GetFileBinaryIndex(element, &within);
  for (; length; ++index, within = 0) {
    if (index >= element->segmentCount || within > element->segmentLengths[index])
      return false;
    const uint32_t take = std::min(length, element->segmentLengths[index] - within);
    VDicomFile *file = element->segmentFiles[index];
    if (take && (!file->Seek(int64_t{element->segmentOffsets[index]} + within, kSeekStart) ||
                 !file->Write(data, take)))
      return false;
    data += take;
    length -= take;
  }
  return true;
}

// Stored bytes become native ones unit by unit. A unit that the range holds only in part is
// completed from the value, so a read from any offset gives the same bytes as a whole read.
bool VDicomDS::ReadNative(const _DICOMELEMENT *element, uint8_t *buffer, uint32_t offset,
                          uint32_t length) {
  if (!ReadStored(element, buffer, offset, length))
    return false;
  const uint16_t unit = SwapUnitOf(element->vr);
  if (length == 0 || StoredLittleEndian(element) || unit <= 1)
    return true;
  SwapUnits(buffer, length, unit, offset % unit);
  const uint32_t end = offset + length;
  auto completeUnit = [&](uint32_t unitStart) {
    const bool inside = unitStart >= offset && unitStart + unit <= end;
    // A unit cut off by the end of the value is never swapped.
    if (inside || uint64_t{unitStart} + unit > element->length)
      return true;
    uint8_t whole[8];
    if (!ReadStored(element, whole, unitStart, unit))
      return false;
    std::reverse(whole, whole + unit);
    const uint32_t from = std::max(unitStart, offset);
    const uint32_t to = std::min(unitStart + unit, end);
    std::memcpy(buffer + (from - offset), whole + (from - unitStart), to - from);
    return true;
  };
  const uint32_t headUnit = offset - offset % unit;
  const uint32_t tailUnit = (end - 1) - (end - 1) % unit;
  return completeUnit(headUnit) && (tailUnit == headUnit || completeUnit(tailUnit));
}

// Native bytes are written over stored ones unit by unit; units that the range covers only in
// part are read, patched and written back whole.
bool VDicomDS::OverwriteNative(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset,
                               uint32_t length) {
  const uint16_t unit = SwapUnitOf(element->vr);
  if (StoredLittleEndian(element) || unit <= 1)
    return OverwriteStored(element, data, offset, length);
  const uint32_t end = offset + length;
  const uint32_t coverStart = offset - offset % unit;
  const uint32_t coverEnd = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{end} + (unit - end % unit) % unit, element->length));
  const uint32_t piece = kConversionPiece - kConversionPiece % unit;
  uint8_t buffer[kConversionPiece];
  for (uint32_t position = coverStart; position < coverEnd;) {
    const uint32_t count = std::min(piece, coverEnd - position);
    const bool whollyGiven = position >= offset && position + count <= end;
    if (!whollyGiven && !ReadNative(element, buffer, position, count))
      return false;
    const uint32_t from = std::max(position, offset);
    const uint32_t to = std::min(position + count, end);
    std::memcpy(buffer + (from - position), data + (from - offset), to - from);
    SwapUnits(buffer, count, unit, 0);
    if (!OverwriteStored(element, buffer, position, count))
      return false;
    position += count;
  }
  return true;
}

bool VDicomDS::InScratch(const _DICOMELEMENT *element, uint32_t offset, uint32_t length) const {
  if (offset >= element->length || length == 0 || element->segmentCount == 0)
    return true; // no byte of the value in the range
  const VDicomFile *scratch = m_pState->scratch.File();
  uint32_t within = offset;
  uint32_t i = SegmentAt(element, &within, m_pState->segmentHint, m_pState->changes);
  for (uint64_t start = offset - within;
       i < element->segmentCount && start < uint64_t{offset} + length;
       start += element->segmentLengths[i++])
    if (element->segmentLengths[i] && element->segmentFiles[i] != scratch)
      return false;
  return true;
}

// Writes the bytes (zero bytes for null data) at the end of the scratch storage, in the stored
// order of the element (phase: where in a unit the bytes start), and makes them segment index.
bool VDicomDS::AppendScratchSegment(_DICOMELEMENT *element, uint32_t index, const uint8_t *data,
                                    uint32_t length, uint32_t phase) {
  ScratchStorage &scratch = m_pState->scratch;
  const uint16_t unit = SwapUnitOf(element->vr);
  uint32_t start;
  if (!data || StoredLittleEndian(element) || unit <= 1) {
    if (!scratch.Append(data, length, &start))
      return false;
  } else {
    const uint32_t piece = kConversionPiece - kConversionPiece % unit;
    uint8_t buffer[kConversionPiece];
    for (uint32_t done = 0; done < length;) {
      const uint32_t piecePhase = (phase + done) % unit;
      const uint32_t count = NextPiece(length - done, piece, piecePhase);
      std::memcpy(buffer, data + done, count);
      SwapUnits(buffer, count, unit, piecePhase);
      uint32_t at;
      // Appends follow each other: the pieces form one run of bytes.
      if (!scratch.Append(buffer, count, &at) || (done && at != start + done))
        return false;
      if (!done)
        start = at;
      done += count;
    }
  }
  VDicomFile *file = scratch.File();
  if (index > 0 && element->segmentFiles[index - 1] == file &&
      uint64_t{element->segmentOffsets[index - 1]} + element->segmentLengths[index - 1] == start) {
    element->segmentLengths[index - 1] += length; // continues the segment before it
    return true;
  }
  if (!InsertSegments(element, index, 1))
    return false;
  element->segmentFiles[index] = file;
  element->segmentOffsets[index] = start;
  element->segmentLengths[index] = length;
  return true;
}

bool VDicomDS::InsertRaw(_DICOMELEMENT *element, const uint8_t *data, uint32_t offset,
                         uint32_t length) {
  if (length == 0)
    return true;
  ++m_pState->changes;
  if (uint64_t{element->length} + length > kFileMaxSize)
    return false;
  offset = std::min(offset, element->length);
  uint32_t index = element->segmentCount;
  if (offset < element->length) {
    uint32_t within = offset;
    index = GetFileBinaryIndex(element, &within);
    if (within > 0) { // split the segment at the insertion point
      if (!InsertSegments(element, index + 1, 1))
        return false;
      element->segmentFiles[index + 1] = element->segmentFiles[index];
      element->segmentOffsets[index + 1] = element->segmentOffsets[index] + within;
      element->segmentLengths[index + 1] = element->segmentLengths[index] - within;
      element->segmentLengths[index] = within;
      ++index;
    }
  }
  if (!AppendScratchSegment(element, index, data, length, offset % SwapUnitOf(element->vr)))
    return false;
  element->length += length;
  return true;
}

bool VDicomDS::DeleteRaw(_DICOMELEMENT *element, uint32_t offset, uint32_t length) {
  if (offset >= element->length || length == 0)
    return true;
  ++m_pState->changes;
  length = std::min(length, element->length - offset);
  uint32_t within = offset;
  uint32_t index = GetFileBinaryIndex(element, &within);
  uint32_t *lengths = element->segmentLengths;
  if (within > 0 && uint64_t{within} + length < lengths[index]) {
    // Strictly inside one segment: split it around the range.
    if (!InsertSegments(element, index + 1, 1))
      return false;
    lengths = element->segmentLengths;
    element->segmentFiles[index + 1] = element->segmentFiles[index];
    element->segmentOffsets[index + 1] = element->segmentOffsets[index] + within + length;
    lengths[index + 1] = lengths[index] - within - length;
    lengths[index] = within;
  } else {
    uint32_t remaining = length;
    if (within > 0) {
      remaining -= lengths[index] - within;
      lengths[index] = within;
      ++index;
    }
    uint32_t past = index;
    while (past < element->segmentCount && remaining >= lengths[past])
      remaining -= lengths[past++];
    RemoveSegments(element, index, past - index);
    if (remaining) {
      element->segmentOffsets[index] += remaining;
      element->segmentLengths[index] -= remaining;
    }
  }
  element->length -= length;
  return true;
}

// A new element's single empty segment only marks where its value will go.
void VDicomDS::RemovePlaceholder(_DICOMELEMENT *element) {
  if (element->segmentCount == 1 && element->segmentLengths[0] == 0)
    element->segmentCount = 0;
}

bool VDicomDS::DropFill(_DICOMELEMENT *element) {
  if (m_pState->filledValues.erase(element) == 0 || element->length == 0)
    return true;
  return DeleteRaw(element, element->length - 1, 1);
}

bool VDicomDS::ApplyFill(_DICOMELEMENT *element) {
  if (element->length % 2 == 0)
    return true;
  const uint8_t fill = FillByteFor(element->vr);
  if (!InsertRaw(element, &fill, element->length, 1))
    return false;
  try {
    m_pState->filledValues.insert(element);
  } catch (...) {
    // Not remembered: the fill byte then simply counts as a value byte.
  }
  return true;
}

bool VDicomDS::ReplaceValue(_DICOMELEMENT *element, const void *data, uint32_t length) {
  if (!element || IsUndefined(element) || length == VTDIC_UNDEFINED_LENGTH || (length && !data))
    return false;
  RemovePlaceholder(element);
  m_pState->filledValues.erase(element);
  if (!DeleteRaw(element, 0, element->length))
    return false;
  return InsertRaw(element, static_cast<const uint8_t *>(data), 0, length) && ApplyFill(element);
}

unsigned int VDicomDS::GetFileBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t offset,
                                          uint32_t length) {
  if (!element || !buffer || IsUndefined(element) || length == VTDIC_UNDEFINED_LENGTH ||
      offset >= element->length)
    return 0;
  return ReadNative(element, static_cast<uint8_t *>(buffer), offset,
                    std::min(length, element->length - offset))
             ? 1
             : 0;
}

unsigned int VDicomDS::SetFileBinaryValue(_DICOMELEMENT *element, const void *data, uint32_t offset,
                                          uint32_t length) {
  if (!element || !data || IsUndefined(element) || length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  if (length == 0)
    return DeleteFileBinaryValue(element, offset, VTDIC_UNDEFINED_LENGTH);
  const auto *bytes = static_cast<const uint8_t *>(data);
  RemovePlaceholder(element);
  bool lengthChanges = false;
  if (m_pState->filledValues.count(element) && uint64_t{offset} + length >= element->length) {
    // The range reaches the fill byte: it is no value byte to keep.
    if (!DropFill(element))
      return 0;
    lengthChanges = true;
  }
  const uint32_t inPlace =
      offset < element->length ? std::min(length, element->length - offset) : 0;
  if (inPlace && !InScratch(element, offset, inPlace)) {
    // Part of the range still lies in the input, which is never written: replace the range.
    if (!DeleteRaw(element, offset, inPlace) || !InsertRaw(element, bytes, offset, length))
      return 0;
    lengthChanges = true;
  } else {
    if (inPlace && !OverwriteNative(element, bytes, offset, inPlace))
      return 0;
    if (inPlace < length) {
      // A gap between the end and the offset reads as zero bytes.
      if (offset > element->length &&
          !InsertRaw(element, nullptr, element->length, offset - element->length))
        return 0;
      if (!InsertRaw(element, bytes + inPlace, element->length, length - inPlace))
        return 0;
      lengthChanges = true;
    }
  }
  return !lengthChanges || ApplyFill(element) ? 1 : 0;
}

unsigned int VDicomDS::InsertFileBinaryValue(_DICOMELEMENT *element, const void *data,
                                             uint32_t offset, uint32_t length) {
  if (!element || IsUndefined(element) || length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  if (length == 0)
    return 1;
  RemovePlaceholder(element);
  if (!DropFill(element))
    return 0;
  const bool inserted = InsertRaw(element, static_cast<const uint8_t *>(data), offset, length);
  const bool filled = ApplyFill(element);
  return inserted && filled ? 1 : 0;
}

unsigned int VDicomDS::DeleteFileBinaryValue(_DICOMELEMENT *element, uint32_t offset,
                                             uint32_t length) {
  if (!element || IsUndefined(element))
    return 0;
  RemovePlaceholder(element);
  if (offset >= element->length)
    return 1;
  if (!DropFill(element))
    return 0;
  const bool deleted = DeleteRaw(element, offset, length);
  const bool filled = ApplyFill(element);
  return deleted && filled ? 1 : 0;
}

void VDicomDS::ConvertFileBinaryValue(void *buffer, uint32_t length, uint16_t vr,
                                      unsigned int littleEndian) {
  if (buffer && !littleEndian)
    SwapUnits(static_cast<uint8_t *>(buffer), length, SwapUnitOf(vr), 0);
}

unsigned int VDicomDS::CopyFileBinaryValue(_DICOMELEMENT *element, uint32_t offset, uint32_t length,
                                           uint16_t vr, VDicomFile *file, uint32_t fileOffset,
                                           unsigned int littleEndian) {
  if (length == 0)
    return 1;
  if (!element || !file || IsUndefined(element) || uint64_t{offset} + length > element->length)
    return 0;
  uint8_t small[kSmallCopyPiece];
  uint8_t *buffer = small;
  uint32_t capacity = kSmallCopyPiece;
  if (length >= kSmallCopyPiece) {
    if (auto *heap = static_cast<uint8_t *>(ValueAlloc(1, kCopyPiece))) {
      buffer = heap;
      capacity = kCopyPiece;
    }
  }
  const uint16_t unit = SwapUnitOf(vr);
  const uint32_t piece = capacity - capacity % unit;
  bool ok = true;
  for (uint32_t done = 0; ok && done < length;) {
    const uint32_t phase = (offset + done) % unit;
    const uint32_t count = NextPiece(length - done, piece, phase);
    ok = ReadNative(element, buffer, offset + done, count);
    if (ok && !littleEndian)
      SwapUnits(buffer, count, unit, phase);
    ok = ok && file->Seek(int64_t{fileOffset} + done, kSeekStart) && file->Write(buffer, count);
    done += count;
  }
  if (buffer != small)
    ValueFree(buffer);
  return ok ? 1 : 0;
}

unsigned int VDicomDS::AttachFileSegment(_DICOMELEMENT *element, VDicomFile *file, uint32_t offset,
                                         uint32_t length) {
  if (!element || !file || length == VTDIC_UNDEFINED_LENGTH ||
      uint64_t{offset} + length > uint64_t{kFileMaxSize} + 1)
    return 0;
  ++m_pState->changes;
  if (element->segmentCount == 0 && !InsertSegments(element, 0, 1))
    return 0;
  RemoveSegments(element, 1, element->segmentCount - 1);
  element->segmentFiles[0] = file;
  element->segmentOffsets[0] = offset;
  element->segmentLengths[0] = length;
  element->length = length;
  m_pState->filledValues.erase(element);
  return 1;
}

unsigned int VDicomDS::GetBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t length) {
  return GetBinaryValue(element, buffer, 0, length);
}

unsigned int VDicomDS::GetBinaryValue(_DICOMELEMENT *element, void *buffer, uint32_t offset,
                                      uint32_t length) {
  if (IsForeign(element))
    return 0;
  return GetFileBinaryValue(element, buffer, offset, length);
}

unsigned int VDicomDS::SetBinaryValue(_DICOMELEMENT *element, const void *buffer, uint32_t length) {
  if (IsForeign(element))
    return 0;
  return ReplaceValue(element, buffer, length) ? 1 : 0;
}

unsigned int VDicomDS::InsertBinaryValue(_DICOMELEMENT *element, const void *data, uint32_t offset,
                                         uint32_t length) {
  if (IsForeign(element) || !element || IsUndefined(element) || length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  if (length == 0)
    return 1;
  RemovePlaceholder(element);
  // Bytes inserted after a fill byte make it a value byte.
  if (offset >= element->length)
    m_pState->filledValues.erase(element);
  return InsertRaw(element, static_cast<const uint8_t *>(data), offset, length) ? 1 : 0;
}
