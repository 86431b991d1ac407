// Typed values to the bytes of a value representation.
#ifndef VTDIC_DATASET_VALUES_VALUE_ENCODING_H
#define VTDIC_DATASET_VALUES_VALUE_ENCODING_H

#include <cstdint>
#include <string>

namespace vtdic {

// The text of count values of a text VR (the records of the VR's parsed form, or count
// NUL-terminated strings laid end to end; with range, the range records of DA, TM and DT).
// False when memory runs out or a decimal value is NaN or infinite (DS has no text for it).
bool EncodeText(uint16_t vr, const void *values, uint32_t count, bool range, std::string *text);

} // namespace vtdic

#endif
