// VDicomDS: deep copy of elements from another data set (or another part of this one).
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include <vtdic/iod.h>

#include "core/allocator.h"
#include "dataset/storage/byte_order.h"
#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"

using namespace vtdic;

namespace {

// Values are copied in pieces of at most this size, whatever their length.
constexpr uint32_t kCopyPiece = 51200;

// The element counts as within itself. A null element stands for the root level, which lies within
// nothing, so the answer is false.
bool IsWithin(const _DICOMELEMENT *element, const _DICOMELEMENT *ancestor) {
  for (const _DICOMLINK *walk = element ? &element->link : nullptr; walk; walk = walk->parent)
    if (walk == &ancestor->link)
      return true;
  return false;
}

} // namespace

uint16_t VDicomDS::CopyDS(_DICOMELEMENT *destinationParent, VDicomDS *source,
                          _DICOMELEMENT *sourceElement) {
  if (!source)
    return VTDIC_ERR_ARGUMENT;
  // Copying a subtree into itself would walk lists that the copy makes longer.
  if (source == this && (!sourceElement || IsWithin(destinationParent, sourceElement)))
    return VTDIC_ERR_ARGUMENT;
  // Only an empty destination takes over the flags and preamble; one that already has elements
  // keeps its own. The test has to precede CopyLevel, which fills the tree.
  if (!m_tree.GetFirst(nullptr, 1)) {
    m_flags = source->m_flags;
    std::memcpy(m_preamble, source->m_preamble, kPreambleSize);
  }
  const bool directory = source->GetClassCode() == VTDIC_CLASS_BASIC_DIRECTORY;
  const uint16_t result = CopyLevel(destinationParent, *source, sourceElement, directory);
  // This runs after a failed copy too, because the elements copied before the failure stay in the
  // tree.
  RefreshKeys();
  return result;
}

// Copies one sibling list and goes down into each element of undefined length. An element whose
// tag already exists below the destination is reused, so its value is replaced or its children are
// merged. A null sourceParent means the root level. The skipped element is left out with its whole
// subtree, but skip is not passed down and so applies to this level only.
uint16_t VDicomDS::CopyLevel(_DICOMELEMENT *destinationParent, VDicomDS &source,
                             _DICOMELEMENT *sourceParent, bool copyRecordOffsets,
                             const _DICOMELEMENT *skip) {
  _DICOMLINK *walk =
      sourceParent ? sourceParent->link.firstChild : source.m_tree.GetFirst(nullptr, 1);
  for (; walk; walk = walk->next) {
    _DICOMELEMENT *from = AsElement(walk);
    if (from == skip)
      continue;
    const bool undefined = from->length == VTDIC_UNDEFINED_LENGTH;
    // Items are never merged: each one is appended.
    _DICOMELEMENT *to = from->tag != kTagItem
                            ? m_pState->ChildWithTag(m_tree, destinationParent, from->tag)
                            : nullptr;
    // While m_busy is set no element is linked, so a tag that the destination lacks ends the copy
    // with an error.
    if (!to && !m_busy)
      to = LinkNewElement(destinationParent, from->tag, from->vr, undefined, VTDIC_APPEND);
    if (!to)
      return VTDIC_ERR_MEMORY;
    if (copyRecordOffsets)
      to->recordOffset = from->recordOffset;
    uint16_t result = VTDIC_OK;
    if (undefined)
      result = CopyLevel(to, source, from, copyRecordOffsets);
    else if (from->length)
      result = CopyValue(to, source, from);
    if (result != VTDIC_OK)
      return result;
  }
  return VTDIC_OK;
}

// Replaces the destination's whole value by the source's, piece by piece.
uint16_t VDicomDS::CopyValue(_DICOMELEMENT *destination, VDicomDS &source, _DICOMELEMENT *element) {
  // An element of undefined length holds children, not bytes, so it cannot take a value.
  if (destination->length == VTDIC_UNDEFINED_LENGTH)
    return VTDIC_ERR_WRITE;
  // A piece must be a whole number of swap units on both sides, or a number cut at its edge would
  // be swapped in halves. With units of 2 and 8 the piece stays 51200, and a value of 120000 bytes
  // goes in pieces of 51200, 51200 and 17600.
  const uint32_t units = std::lcm(SwapUnitOf(element->vr), SwapUnitOf(destination->vr));
  const uint32_t piece = std::min(element->length, kCopyPiece - kCopyPiece % units);
  auto *buffer = static_cast<uint8_t *>(ValueAlloc(1, piece));
  if (!buffer)
    return VTDIC_ERR_MEMORY;
  uint16_t result = VTDIC_OK;
  RemovePlaceholder(destination);
  // The mark describes the last byte of the old value, which is deleted next. From here on a
  // failure leaves the destination with only the pieces copied so far.
  m_pState->filledValues.erase(destination);
  if (!DeleteRaw(destination, 0, destination->length))
    result = VTDIC_ERR_WRITE;
  for (uint32_t done = 0; result == VTDIC_OK && done < element->length;) {
    const uint32_t count = std::min(piece, element->length - done);
    if (!source.ReadNative(element, buffer, done, count))
      result = VTDIC_ERR_READ;
    else if (!InsertRaw(destination, buffer, destination->length, count))
      result = VTDIC_ERR_WRITE;
    done += count;
  }
  // The fill waits for the last piece, as a fill byte added earlier would end up inside the value.
  if (result == VTDIC_OK && !ApplyFill(destination))
    result = VTDIC_ERR_WRITE;
  ValueFree(buffer);
  return result;
}
