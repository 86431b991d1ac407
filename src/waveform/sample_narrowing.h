// How a sample value is kept within the range of a sample interpretation.
#ifndef VTDIC_WAVEFORM_SAMPLE_NARROWING_H
#define VTDIC_WAVEFORM_SAMPLE_NARROWING_H

#include <cstdint>

#include <vtdic/waveform_records.h>

#include "waveform/defined_terms.h"

namespace vtdic::waveform {

// 16 for SS and US, 8 for the others.
uint16_t BitsOf(uint16_t interpretation);
// A 32-bit value in the interpretation's range: the low 16 bits (SS signed, US unsigned) or
// the low byte (SB signed, the others unsigned). Inline: it runs once per sample.
inline int32_t Narrow(int32_t value, uint16_t interpretation) {
  const uint32_t bits = static_cast<uint32_t>(value);
  switch (interpretation) {
  case VTDIC_WAVEFORM_SS:
    return static_cast<int16_t>(bits & 0xFFFF);
  case VTDIC_WAVEFORM_US:
    return static_cast<int32_t>(bits & 0xFFFF);
  case VTDIC_WAVEFORM_SB:
    return static_cast<int8_t>(bits & 0xFF);
  default:
    return static_cast<int32_t>(bits & 0xFF);
  }
}
// A byte taken as signed for the signed interpretations (SS, SB), unsigned for the others.
inline int32_t WidenByte(uint8_t value, uint16_t interpretation) {
  return interpretation == VTDIC_WAVEFORM_SS || interpretation == VTDIC_WAVEFORM_SB
             ? static_cast<int8_t>(value)
             : value;
}
// Whether the interpretation may change from one to the other while samples are stored.
bool ChangeAllowed(uint16_t from, uint16_t to);

// Minimum, maximum and padding values are kept as one 16-bit word: the low 16 bits for SS
// and US; for SB the low byte sign-extended (minimum and maximum) or zero-extended (padding);
// for the others the low byte zero-extended. Reading widens it by the interpretation.
uint16_t ToWord(int32_t value, uint16_t interpretation, bool padding);
int32_t FromWord(uint16_t word, uint16_t interpretation);

} // namespace vtdic::waveform

#endif
