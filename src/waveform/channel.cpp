// A waveform channel: samples, status, source and the attributes of its own data set.
#include <vtdic/waveform.h>

#include <algorithm>
#include <new>

#include "presentation/element_access.h"
#include "waveform/code_entries.h"
#include "waveform/optional_values.h"
#include "waveform/sample_narrowing.h"
#include "waveform/stored_annotation.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;

namespace {

// Keeps the low seven bits of a status: 0x81 is stored as 0x01.
constexpr uint16_t kStatusBits = 0x7F;

// min(count, samples held) values of the source narrowed by convert into the samples.
template <typename Value, typename Convert>
uint32_t StoreSamples(std::vector<int32_t> &samples, const Value *values, uint32_t count,
                      Convert convert) {
  // The vector is never grown here, as its length belongs to the group: 500 values for 200 held
  // samples store 200, and 50 values leave the last 150 as they were.
  const uint32_t stored = std::min<uint32_t>(count, static_cast<uint32_t>(samples.size()));
  for (uint32_t i = 0; i < stored; ++i)
    samples[i] = convert(values[i]);
  return stored;
}

} // namespace

// Source and attributes exist from construction on, which is why the other methods dereference
// both without a check.
VDicomWaveformChannel::VDicomWaveformChannel()
    : m_pSource(std::make_unique<CodeCopy>()), m_pAttributes(std::make_unique<VDicomDS>()) {}

VDicomWaveformChannel::~VDicomWaveformChannel() = default;

// Delegating first gives CopyFrom the objects it fills. It also means the channel counts as
// constructed, so the destructor runs if CopyFrom throws.
VDicomWaveformChannel::VDicomWaveformChannel(const VDicomWaveformChannel &other)
    : VDicomWaveformChannel() {
  CopyFrom(other);
}

// Takes over the content of another channel while keeping this one's own group and index, which
// are left out of the swaps.
VDicomWaveformChannel &VDicomWaveformChannel::operator=(const VDicomWaveformChannel &other) {
  if (this != &other) {
    // The copy is made before anything here changes, so a failure in CopyFrom leaves this channel
    // as it was.
    VDicomWaveformChannel copy(other);
    std::swap(m_samples, copy.m_samples);
    std::swap(m_status, copy.m_status);
    std::swap(m_pSource, copy.m_pSource);
    // Attributes and annotations have to be swapped together, because the annotation records point
    // into values of that data set.
    std::swap(m_pAttributes, copy.m_pAttributes);
    std::swap(m_annotations, copy.m_annotations);
    if (m_pGroup) { // the group's samples per channel and interpretation hold
      // With 1000 samples per channel in the group, a source of 800 gets 200 zeros at the end and
      // one of 1200 loses its last 200. The loop below then fits the values to this group's
      // interpretation, which may differ from the source's.
      m_samples.resize(m_pGroup->m_samplesPerChannel, 0);
      for (int32_t &sample : m_samples)
        sample = Narrow(sample, Interpretation());
    }
  }
  return *this;
}

// Everything but the group and index. The annotations are written again, so that the copy's
// records point into its own values.
void VDicomWaveformChannel::CopyFrom(const VDicomWaveformChannel &other) {
  m_samples = other.m_samples;
  m_status = other.m_status;
  *m_pSource = *other.m_pSource;
  // CopyFrom has no return value, so a failed copy is reported by throwing.
  if (m_pAttributes->CopyDS(nullptr, other.m_pAttributes.get(), nullptr) != VTDIC_OK)
    throw std::bad_alloc();
  // CopyDS has brought the annotation sequence along; without this deletion the loop below would
  // add every annotation a second time.
  if (_DICOMELEMENT *annotations =
          vtdic::presentation::RootElement(*m_pAttributes, kAnnotationSequence))
    m_pAttributes->DeleteElement(annotations);
  for (const auto &annotation : other.m_annotations)
    if (AddAnnotation(&annotation->view.record) != VTDIC_OK)
      throw std::bad_alloc();
}

// Read from the group on each call and not cached, so a change there takes effect at once. A
// channel without a group counts as VTDIC_WAVEFORM_SS.
uint16_t VDicomWaveformChannel::Interpretation() const {
  return m_pGroup ? m_pGroup->m_interpretation : static_cast<uint16_t>(VTDIC_WAVEFORM_SS);
}

VDicomWaveformGroup *VDicomWaveformChannel::GetWaveformGroup() { return m_pGroup; }
uint32_t VDicomWaveformChannel::GetIndex() { return m_index; }

// Stores 8-bit values and returns how many were taken. The result is 0 without a group, values or
// count, which a caller cannot tell from a channel that holds no samples.
uint32_t VDicomWaveformChannel::SetChannelSamples8(const char *values, uint32_t count) {
  if (!m_pGroup || !values || !count)
    return 0;
  const uint16_t interpretation = Interpretation();
  return StoreSamples(m_samples, values, count, [&](char value) {
    // A char may be signed, so the cast passes the plain byte and WidenByte decides its meaning
    // from the interpretation.
    return WidenByte(static_cast<uint8_t>(value), interpretation);
  });
}

// Like the 8-bit version, but each value goes through Narrow for the group's interpretation, so
// GetChannelSamples may return something other than what was passed in.
uint32_t VDicomWaveformChannel::SetChannelSamples16(const int16_t *values, uint32_t count) {
  if (!m_pGroup || !values || !count)
    return 0;
  const uint16_t interpretation = Interpretation();
  return StoreSamples(m_samples, values, count,
                      [&](int16_t value) { return Narrow(value, interpretation); });
}

uint32_t VDicomWaveformChannel::SetChannelSamples32(const int32_t *values, uint32_t count) {
  if (!m_pGroup || !values || !count)
    return 0;
  const uint16_t interpretation = Interpretation();
  return StoreSamples(m_samples, values, count,
                      [&](int32_t value) { return Narrow(value, interpretation); });
}

// Gives direct access to the channel's samples, without a copy. The pointer is valid until the
// vector is resized or swapped, as an assignment to this channel does. Values written through it
// bypass Narrow.
int32_t *VDicomWaveformChannel::GetChannelSamples(uint32_t *count) {
  // Set before the emptiness test, so the count is 0 whenever the result is null.
  if (count)
    *count = static_cast<uint32_t>(m_samples.size());
  return m_samples.empty() ? nullptr : m_samples.data();
}

void VDicomWaveformChannel::SetChannelStatus(uint16_t status) { m_status = status & kStatusBits; }
uint16_t VDicomWaveformChannel::GetChannelStatus() { return m_status; }

// Null is allowed and passed on to Assign, so the size check applies only to a given record.
uint16_t VDicomWaveformChannel::SetChannelSource(const tagDICOMCODESEQUENCEITEM *source) {
  if (source && source->size != VTDIC_CODESEQUENCEITEM_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  // Turns an allocation failure into an error code, as this method reports through its result and
  // not by exception.
  try {
    m_pSource->Assign(source);
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Not null even when no source was set, as the record is part of m_pSource. Assigning to the
// channel swaps that object, so a pointer obtained earlier should be fetched again.
tagDICOMCODESEQUENCEITEM *VDicomWaveformChannel::GetChannelSource() { return &m_pSource->record; }

// Sets one kind of skew and passes the other with present 0, because a channel gives its skew
// either in time or in samples, not both.
unsigned int VDicomWaveformChannel::SetSkew(uint32_t tag, uint32_t otherTag, double skew) {
  // The other kind is touched only once the new one is stored, so a failure here does not lose the
  // existing skew.
  if (!SetOptionalDouble(*m_pAttributes, tag, 1, skew))
    return 0;
  return SetOptionalDouble(*m_pAttributes, otherTag, 0, 0.0);
}

// Calls to this and SetChannelSampleSkew replace each other: the last one made decides which kind
// remains.
unsigned int VDicomWaveformChannel::SetChannelTimeSkew(double skew) {
  return SetSkew(kTimeSkew, kSampleSkew, skew);
}
unsigned int VDicomWaveformChannel::SetChannelSampleSkew(double skew) {
  return SetSkew(kSampleSkew, kTimeSkew, skew);
}
unsigned int VDicomWaveformChannel::GetChannelTimeSkew(double *skew) {
  return GetOptionalDouble(*m_pAttributes, kTimeSkew, skew);
}
unsigned int VDicomWaveformChannel::GetChannelSampleSkew(double *skew) {
  return GetOptionalDouble(*m_pAttributes, kSampleSkew, skew);
}

// Label, offset, number and filter values live in the channel's own data set and not in members,
// so CopyFrom carries them over with CopyDS.
unsigned int VDicomWaveformChannel::SetChannelLabel(const char *label) {
  return SetOptionalText(*m_pAttributes, kChannelLabel, kVrSH, label);
}
char *VDicomWaveformChannel::GetChannelLabel() {
  return GetOptionalText(*m_pAttributes, kChannelLabel);
}

// The present flag is separate from the value, so that an offset of 0 can be told from no offset.
unsigned int VDicomWaveformChannel::SetChannelOffset(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kChannelOffset, present, value);
}
unsigned int VDicomWaveformChannel::GetChannelOffset(double *value) {
  return GetOptionalDouble(*m_pAttributes, kChannelOffset, value);
}
// Stored with VR IS, an integer written as text. It is independent of GetIndex, which returns the
// channel's m_index.
unsigned int VDicomWaveformChannel::SetWaveformChannelNumber(unsigned int present, int32_t value) {
  return SetOptionalLong(*m_pAttributes, kChannelNumber, kVrIS, present, value);
}
unsigned int VDicomWaveformChannel::GetWaveformChannelNumber(int32_t *value) {
  return GetOptionalLong(*m_pAttributes, kChannelNumber, value);
}
unsigned int VDicomWaveformChannel::SetFilterLowFrequency(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kFilterLow, present, value);
}
unsigned int VDicomWaveformChannel::GetFilterLowFrequency(double *value) {
  return GetOptionalDouble(*m_pAttributes, kFilterLow, value);
}
unsigned int VDicomWaveformChannel::SetFilterHighFrequency(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kFilterHigh, present, value);
}
unsigned int VDicomWaveformChannel::GetFilterHighFrequency(double *value) {
  return GetOptionalDouble(*m_pAttributes, kFilterHigh, value);
}
unsigned int VDicomWaveformChannel::SetNotchFilterFrequency(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kNotchFrequency, present, value);
}
unsigned int VDicomWaveformChannel::GetNotchFilterFrequency(double *value) {
  return GetOptionalDouble(*m_pAttributes, kNotchFrequency, value);
}
unsigned int VDicomWaveformChannel::SetNotchFilterBandwidth(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kNotchBandwidth, present, value);
}
unsigned int VDicomWaveformChannel::GetNotchFilterBandwidth(double *value) {
  return GetOptionalDouble(*m_pAttributes, kNotchBandwidth, value);
}

// The interpretation goes along because the limit is stored as a sample of the group's kind.
// GetChannelMinimumValue uses the interpretation current at its own call, so the two agree as long
// as the group's interpretation stays the same.
unsigned int VDicomWaveformChannel::SetChannelMinimumValue(unsigned int present, int32_t value) {
  return SetOptionalSample(*m_pAttributes, kMinimumValue, present, value, Interpretation(), false);
}
unsigned int VDicomWaveformChannel::GetChannelMinimumValue(int32_t *value) {
  return GetOptionalSample(*m_pAttributes, kMinimumValue, Interpretation(), value);
}
// Not compared with the minimum, so the order of the two calls is free and keeping them consistent
// is up to the caller.
unsigned int VDicomWaveformChannel::SetChannelMaximumValue(unsigned int present, int32_t value) {
  return SetOptionalSample(*m_pAttributes, kMaximumValue, present, value, Interpretation(), false);
}
unsigned int VDicomWaveformChannel::GetChannelMaximumValue(int32_t *value) {
  return GetOptionalSample(*m_pAttributes, kMaximumValue, Interpretation(), value);
}
