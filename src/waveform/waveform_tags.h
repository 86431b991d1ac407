// The elements of waveform groups, channels and annotations, and the VR codes they take.
#ifndef VTDIC_WAVEFORM_TAGS_H
#define VTDIC_WAVEFORM_TAGS_H

#include <cstdint>

#include <vtdic/tag.h>
#include <vtdic/vr.h>

namespace vtdic::waveform {

// Group attributes.
constexpr uint32_t kWaveformSequence = VTDIC_TAG(0x5400, 0x0100);
// The sample interpretation settles this width: BitsOf in sample_narrowing.h gives 16 for SS and
// US and 8 for the others, so this element and the next have to agree.
constexpr uint32_t kBitsAllocated = VTDIC_TAG(0x5400, 0x1004);
constexpr uint32_t kSampleInterpretation = VTDIC_TAG(0x5400, 0x1006);
// Kept in memory as one 16-bit word. For SB the padding is zero-extended, so -1 is held as 0x00FF,
// while a channel's minimum or maximum of -1 is held as 0xFFFF.
constexpr uint32_t kPaddingValue = VTDIC_TAG(0x5400, 0x100A);
constexpr uint32_t kWaveformData = VTDIC_TAG(0x5400, 0x1010);
constexpr uint32_t kGroupLabel = VTDIC_TAG(0x003A, 0x0020);
constexpr uint32_t kNumberOfChannels = VTDIC_TAG(0x003A, 0x0005);
constexpr uint32_t kNumberOfSamples = VTDIC_TAG(0x003A, 0x0010);
constexpr uint32_t kSamplingFrequency = VTDIC_TAG(0x003A, 0x001A);
constexpr uint32_t kOriginality = VTDIC_TAG(0x003A, 0x0004);
constexpr uint32_t kGroupTimeOffset = VTDIC_TAG(0x0018, 0x1068);
constexpr uint32_t kTriggerTimeOffset = VTDIC_TAG(0x0018, 0x1069);
constexpr uint32_t kTriggerSamplePosition = VTDIC_TAG(0x0018, 0x106E);
// The items of this sequence hold the channel attributes below. Group 003A serves both levels, so
// the tag's group number does not tell whether an element belongs to a waveform group or to a
// channel.
constexpr uint32_t kChannelDefinitions = VTDIC_TAG(0x003A, 0x0200);

// Channel attributes.
constexpr uint32_t kChannelNumber = VTDIC_TAG(0x003A, 0x0202);
constexpr uint32_t kChannelLabel = VTDIC_TAG(0x003A, 0x0203);
constexpr uint32_t kChannelStatus = VTDIC_TAG(0x003A, 0x0205);
constexpr uint32_t kChannelSource = VTDIC_TAG(0x003A, 0x0208);
// A stored sample becomes a real quantity as sample * sensitivity * correction factor + baseline,
// in the sensitivity units: 200 with 2.5, 1 and 0 gives 500.
constexpr uint32_t kSensitivity = VTDIC_TAG(0x003A, 0x0210);
constexpr uint32_t kSensitivityUnits = VTDIC_TAG(0x003A, 0x0211);
constexpr uint32_t kCorrectionFactor = VTDIC_TAG(0x003A, 0x0212);
constexpr uint32_t kBaseline = VTDIC_TAG(0x003A, 0x0213);
// The skew is given either in time or in samples, the latter counted at the group's sampling
// frequency.
constexpr uint32_t kTimeSkew = VTDIC_TAG(0x003A, 0x0214);
constexpr uint32_t kSampleSkew = VTDIC_TAG(0x003A, 0x0215);
constexpr uint32_t kChannelOffset = VTDIC_TAG(0x003A, 0x0218);
constexpr uint32_t kBitsStored = VTDIC_TAG(0x003A, 0x021A);
constexpr uint32_t kFilterLow = VTDIC_TAG(0x003A, 0x0220);
constexpr uint32_t kFilterHigh = VTDIC_TAG(0x003A, 0x0221);
constexpr uint32_t kNotchFrequency = VTDIC_TAG(0x003A, 0x0222);
constexpr uint32_t kNotchBandwidth = VTDIC_TAG(0x003A, 0x0223);
// These two sit in group 5400 beside the sample data, although they describe a single channel.
constexpr uint32_t kMinimumValue = VTDIC_TAG(0x5400, 0x0110);
constexpr uint32_t kMaximumValue = VTDIC_TAG(0x5400, 0x0112);

// Annotations.
constexpr uint32_t kAnnotationSequence = VTDIC_TAG(0x0040, 0xB020);
constexpr uint32_t kUnformattedText = VTDIC_TAG(0x0070, 0x0006);
constexpr uint32_t kReferencedChannels = VTDIC_TAG(0x0040, 0xA0B0);
constexpr uint32_t kTemporalRangeType = VTDIC_TAG(0x0040, 0xA130);
// Samples, time offsets and date-times are alternative ways to place an annotation in time; the
// range type tells how the listed positions are to be read.
constexpr uint32_t kReferencedSamplePositions = VTDIC_TAG(0x0040, 0xA132);
constexpr uint32_t kReferencedTimeOffsets = VTDIC_TAG(0x0040, 0xA138);
constexpr uint32_t kReferencedDateTimes = VTDIC_TAG(0x0040, 0xA13A);
constexpr uint32_t kAnnotationGroupNumber = VTDIC_TAG(0x0040, 0xA180);
constexpr uint32_t kNumericValue = VTDIC_TAG(0x0040, 0xA30A);
constexpr uint32_t kConceptCode = VTDIC_TAG(0x0040, 0xA168);
constexpr uint32_t kMeasurementUnits = VTDIC_TAG(0x0040, 0x08EA);
constexpr uint32_t kConceptName = VTDIC_TAG(0x0040, 0xA043);

constexpr uint16_t kVrCS = VTDIC_VR_CODE('C', 'S');
constexpr uint16_t kVrDS = VTDIC_VR_CODE('D', 'S');
constexpr uint16_t kVrDT = VTDIC_VR_CODE('D', 'T');
constexpr uint16_t kVrIS = VTDIC_VR_CODE('I', 'S');
constexpr uint16_t kVrLO = VTDIC_VR_CODE('L', 'O');
constexpr uint16_t kVrOB = VTDIC_VR_CODE('O', 'B');
// Binary sample values take OB when they are 8 bits wide and OW when they are 16.
constexpr uint16_t kVrOW = VTDIC_VR_CODE('O', 'W');
constexpr uint16_t kVrSH = VTDIC_VR_CODE('S', 'H');
constexpr uint16_t kVrSQ = VTDIC_VR_CODE('S', 'Q');
constexpr uint16_t kVrST = VTDIC_VR_CODE('S', 'T');
constexpr uint16_t kVrUI = VTDIC_VR_CODE('U', 'I');
constexpr uint16_t kVrUL = VTDIC_VR_CODE('U', 'L');
constexpr uint16_t kVrUS = VTDIC_VR_CODE('U', 'S');

} // namespace vtdic::waveform

#endif
