// Packed 12-bit samples (two in three bytes) expanded to 16-bit words.
#include "samples.h"

#include <vtr/kernel.h>

#include <cstddef>
#include <cstdint>

extern "C" {

int VtrExpand12To16(const uint8_t *source, size_t sourceSize, uint8_t *target, size_t targetSize,
                    uint32_t samples) {
  if (source == nullptr || target == nullptr)
    return VTR_ERROR_ARGUMENT;
  const size_t needed = (static_cast<size_t>(samples) * 3 + 1) / 2;
  const size_t produced = static_cast<size_t>(samples) * 2;
  if (sourceSize < needed || targetSize < produced)
    return VTR_ERROR_BUFFER;
  // From the end backwards, each group is read before its (larger) target span is written, so
  // target == source works; other overlaps would overwrite unread bytes.
  const uintptr_t from = reinterpret_cast<uintptr_t>(source),
                  to = reinterpret_cast<uintptr_t>(target);
  if (from != to && to < from + needed && from < to + produced)
    return VTR_ERROR_ARGUMENT;
  if (samples % 2 != 0) {
    const size_t at = static_cast<size_t>(samples / 2) * 3;
    vtr::WriteWord(target + produced - 2, vtr::ReadWord(source + at) & 0xFFFu);
  }
  for (size_t pair = samples / 2; pair-- > 0;) {
    const uint8_t b0 = source[pair * 3], b1 = source[pair * 3 + 1], b2 = source[pair * 3 + 2];
    vtr::WriteWord(target + pair * 4, (b0 | static_cast<uint32_t>(b1) << 8) & 0xFFFu);
    vtr::WriteWord(target + pair * 4 + 2, (b1 | static_cast<uint32_t>(b2) << 8) >> 4);
  }
  return VTR_OK;
}
}
