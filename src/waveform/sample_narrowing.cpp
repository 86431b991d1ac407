/*
 * Converts sample values between 32-bit integers and the 16-bit words that hold them, according to
 * the sample interpretation, and decides which changes of interpretation are allowed.
 */
#include "waveform/sample_narrowing.h"

#include <vtdic/waveform_records.h>

namespace vtdic::waveform {

uint16_t BitsOf(uint16_t interpretation) {
  return interpretation == VTDIC_WAVEFORM_SS || interpretation == VTDIC_WAVEFORM_US ? 16 : 8;
}

bool ChangeAllowed(uint16_t from, uint16_t to) {
  switch (from) {
  case VTDIC_WAVEFORM_SS:
    return to == VTDIC_WAVEFORM_US;
  case VTDIC_WAVEFORM_US:
    return to == VTDIC_WAVEFORM_SS;
  case VTDIC_WAVEFORM_SB:
  case VTDIC_WAVEFORM_UB:
    // SB may become SS or US, and UB may become SB or US. Keeping the same interpretation is not
    // counted as a change and gives false.
    return to == VTDIC_WAVEFORM_US ||
           (from == VTDIC_WAVEFORM_SB ? to == VTDIC_WAVEFORM_SS : to == VTDIC_WAVEFORM_SB);
  default:
    return false;
  }
}

uint16_t ToWord(int32_t value, uint16_t interpretation, bool padding) {
  const uint32_t bits = static_cast<uint32_t>(value);
  if (BitsOf(interpretation) == 16)
    return static_cast<uint16_t>(bits & 0xFFFF);
  // A signed byte fills the word with its sign: -2 becomes 0xFFFE, but as padding 0x00FE.
  if (interpretation == VTDIC_WAVEFORM_SB && !padding)
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(bits & 0xFF)));
  return static_cast<uint16_t>(bits & 0xFF);
}

int32_t FromWord(uint16_t word, uint16_t interpretation) {
  if (interpretation == VTDIC_WAVEFORM_SS)
    return static_cast<int16_t>(word);
  if (interpretation == VTDIC_WAVEFORM_US)
    return word;
  // The high byte is ignored, so both forms read back alike.
  return WidenByte(static_cast<uint8_t>(word & 0xFF), interpretation);
}

} // namespace vtdic::waveform
