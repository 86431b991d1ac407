// Byte order of stored values: swapping the bytes of each unit of a value representation.
#ifndef VTDIC_DATASET_BYTE_ORDER_H
#define VTDIC_DATASET_BYTE_ORDER_H

#include <cstdint>

namespace vtdic {

// No DICOM VR has units larger than this; a table entry that claims more is not swapped.
constexpr uint16_t kMaxSwapUnit = 8;

// Size of the units whose bytes are reversed between byte orders: the VR's unit size, except
// AT, whose tags are two 2-byte numbers.
uint16_t SwapUnitOf(uint16_t vr);

// Reverses the bytes of every whole unit in the buffer. The buffer starts phase bytes into the
// value (units are counted from the value's first byte); bytes of a unit that the buffer holds
// only in part are left alone.
void SwapUnits(uint8_t *bytes, uint32_t length, uint16_t unit, uint32_t phase);

} // namespace vtdic

#endif
