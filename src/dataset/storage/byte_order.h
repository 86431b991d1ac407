// Byte order: numbers in either order, and swapping the bytes of each unit of a value
// representation.
#ifndef VTDIC_DATASET_STORAGE_BYTE_ORDER_H
#define VTDIC_DATASET_STORAGE_BYTE_ORDER_H

#include <cstdint>

namespace vtdic {

// No DICOM VR has units larger than this; a table entry that claims more is not swapped.
constexpr uint16_t kMaxSwapUnit = 8;

// Numbers of 2 and 4 bytes in either byte order, as element headers and values hold them.
inline uint16_t Get16(const uint8_t *bytes, bool little) {
  return little ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8)
                : static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t Get32(const uint8_t *bytes, bool little) {
  const uint32_t low = Get16(bytes + (little ? 0 : 2), little);
  const uint32_t high = Get16(bytes + (little ? 2 : 0), little);
  return high << 16 | low;
}

inline void Put16(uint8_t *bytes, uint16_t value, bool little) {
  bytes[little ? 0 : 1] = static_cast<uint8_t>(value);
  bytes[little ? 1 : 0] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(uint8_t *bytes, uint32_t value, bool little) {
  Put16(bytes + (little ? 0 : 2), static_cast<uint16_t>(value), little);
  Put16(bytes + (little ? 2 : 0), static_cast<uint16_t>(value >> 16), little);
}

// Size of the units whose bytes are reversed between byte orders: the VR's unit size, except
// AT, whose tags are two 2-byte numbers.
uint16_t SwapUnitOf(uint16_t vr);

// Reverses the bytes of every whole unit in the buffer. The buffer starts phase bytes into the
// value (units are counted from the value's first byte); bytes of a unit that the buffer holds
// only in part are left alone.
void SwapUnits(uint8_t *bytes, uint32_t length, uint16_t unit, uint32_t phase);

} // namespace vtdic

#endif
