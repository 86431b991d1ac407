// The defined terms written for sample interpretations, channel status bits and temporal range
// types, in code order (the status names in bit order, the range types from 1).
#ifndef VTDIC_WAVEFORM_DEFINED_TERMS_H
#define VTDIC_WAVEFORM_DEFINED_TERMS_H

#include <cstdint>

namespace vtdic::waveform {

constexpr uint16_t kInterpretationCount = 6;
inline constexpr const char *kInterpretationNames[kInterpretationCount] = {"SS", "US", "SB",
                                                                           "UB", "MB", "AB"};
constexpr uint16_t kStatusCount = 7;
inline constexpr const char *kStatusNames[kStatusCount] = {
    "OK", "TEST DATA", "DISCONNECTED", "QUESTIONABLE", "INVALID", "UNCALIBRATED", "UNZEROED"};
constexpr uint16_t kTemporalCount = 6;
inline constexpr const char *kTemporalNames[kTemporalCount] = {
    "POINT", "MULTIPOINT", "SEGMENT", "MULTISEGMENT", "BEGIN", "END"};

} // namespace vtdic::waveform

#endif
