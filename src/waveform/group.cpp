// A waveform multiplex group: its channels, samples per channel, timing and interpretation.
#include <vtdic/waveform.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "waveform/optional_values.h"
#include "waveform/sample_narrowing.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;

VDicomWaveformGroup::VDicomWaveformGroup() : m_pAttributes(std::make_unique<VDicomDS>()) {}

VDicomWaveformGroup::~VDicomWaveformGroup() = default;

// Delegating first gives CopyFrom an empty channel list and a data set of its own to fill.
VDicomWaveformGroup::VDicomWaveformGroup(const VDicomWaveformGroup &other) : VDicomWaveformGroup() {
  CopyFrom(other);
}

VDicomWaveformGroup &VDicomWaveformGroup::operator=(const VDicomWaveformGroup &other) {
  if (this != &other) {
    // The copy is built in full before anything is swapped, so a failed allocation leaves this
    // group unchanged. The old channels end up in the temporary and die with it, and so do
    // pointers to them that GetChannel gave out.
    VDicomWaveformGroup copy(other);
    std::swap(m_channels, copy.m_channels);
    std::swap(m_pAttributes, copy.m_pAttributes);
    m_samplesPerChannel = copy.m_samplesPerChannel;
    m_samplingFrequency = copy.m_samplingFrequency;
    m_interpretation = copy.m_interpretation;
    m_originality = copy.m_originality;
    // The swapped channels still point at the temporary as their group, which is destroyed at the
    // end of this block.
    for (auto &channel : m_channels)
      channel->m_pGroup = this;
  }
  return *this;
}

void VDicomWaveformGroup::CopyFrom(const VDicomWaveformGroup &other) {
  // A constructor has no result to return, so a failed data set copy is reported as an exception.
  if (m_pAttributes->CopyDS(nullptr, other.m_pAttributes.get(), nullptr) != VTDIC_OK)
    throw std::bad_alloc();
  m_samplesPerChannel = other.m_samplesPerChannel;
  m_samplingFrequency = other.m_samplingFrequency;
  m_interpretation = other.m_interpretation;
  m_originality = other.m_originality;
  for (const auto &channel : other.m_channels) {
    m_channels.push_back(std::make_unique<VDicomWaveformChannel>(*channel));
    m_channels.back()->m_pGroup = this;
  }
  Renumber(0);
}

// The channels from position `from` on take their positions as indexes.
void VDicomWaveformGroup::Renumber(size_t from) {
  // Channels before the start position are taken to be numbered correctly already. Each insertion
  // or removal must call this from the position it changed.
  for (size_t i = from; i < m_channels.size(); ++i)
    m_channels[i]->m_index = static_cast<uint32_t>(i);
}

// Destroys the channels, so pointers to them end here. GetWaveformGroup calls this before reading,
// and again when a reading fails, so that no half-read group is left.
void VDicomWaveformGroup::Reset() {
  m_channels.clear();
  m_pAttributes->ResetDS();
  m_samplesPerChannel = 0;
  m_samplingFrequency = 0.0;
  m_interpretation = VTDIC_WAVEFORM_SS;
  m_originality = VTDIC_WAVEFORM_ORIGINAL;
}

uint32_t VDicomWaveformGroup::GetNumberOfChannels() {
  return static_cast<uint32_t>(m_channels.size());
}

VDicomWaveformChannel *VDicomWaveformGroup::GetChannel(uint32_t index) {
  return index < m_channels.size() ? m_channels[index].get() : nullptr;
}

VDicomWaveformChannel *VDicomWaveformGroup::AddChannel(uint32_t index) {
  try {
    auto channel = std::make_unique<VDicomWaveformChannel>();
    channel->m_pGroup = this;
    // A new channel starts with as many zero samples as the others hold, which keeps the count
    // equal across the group.
    channel->m_samples.assign(m_samplesPerChannel, 0);
    if (!channel->SetChannelTimeSkew(0.0))
      return nullptr;
    // An index past the end appends. With three channels, index 9 gives position 3, while index 1
    // moves the old channels 1 and 2 to 2 and 3.
    const size_t position = std::min<size_t>(index, m_channels.size());
    // Taken before the move below empties the local pointer.
    VDicomWaveformChannel *added = channel.get();
    m_channels.insert(m_channels.begin() + static_cast<std::ptrdiff_t>(position),
                      std::move(channel));
    Renumber(position);
    return added;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// Returns the number of channels left, which is the unchanged count when the index is out of
// range.
uint32_t VDicomWaveformGroup::DeleteChannel(uint32_t index) {
  if (index < m_channels.size()) {
    m_channels.erase(m_channels.begin() + index);
    Renumber(index);
  }
  return static_cast<uint32_t>(m_channels.size());
}

unsigned int VDicomWaveformGroup::SetNumberOfSamplesPerChannel(uint32_t samples) {
  if (samples == 0) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    for (auto &channel : m_channels)
      std::vector<int32_t>().swap(channel->m_samples);
    m_samplesPerChannel = 0;
    return 1;
  }
  for (auto &channel : m_channels) {
    try {
      // Existing samples are kept up to the new length, and added ones are zero.
      channel->m_samples.resize(samples, 0);
    } catch (const std::bad_alloc &) {
      // Going from 100 to 200 samples with the third channel failing, the count stays 100. The
      // first two are cut back from 200, and the third still has its 100, as a failed resize
      // changes nothing. The minimum below keeps this loop from growing a vector, so it cannot run
      // out of memory itself.
      m_samplesPerChannel = std::min(m_samplesPerChannel, samples);
      for (auto &other : m_channels) // every channel holds the same number again
        other->m_samples.resize(std::min<size_t>(other->m_samples.size(), m_samplesPerChannel));
      return 0;
    }
  }
  m_samplesPerChannel = samples;
  return 1;
}

uint32_t VDicomWaveformGroup::GetNumberOfSamplesPerChannel() { return m_samplesPerChannel; }
void VDicomWaveformGroup::SetSamplingFrequency(double frequency) {
  m_samplingFrequency = frequency;
}
double VDicomWaveformGroup::GetSamplingFrequency() { return m_samplingFrequency; }

unsigned int VDicomWaveformGroup::SetSampleInterpretation(uint16_t interpretation) {
  if (interpretation >= kInterpretationCount)
    return 0;
  // Without samples there is nothing to convert, so any known interpretation is accepted. The
  // group reading depends on this by setting it on an emptied group before adding channels.
  if (m_channels.empty() || m_samplesPerChannel == 0 || interpretation == m_interpretation) {
    m_interpretation = interpretation;
    return 1;
  }
  // Asked before the first sample is altered, because Narrow overwrites the values in place and a
  // refusal must leave them all intact.
  if (!ChangeAllowed(m_interpretation, interpretation))
    return 0;
  for (auto &channel : m_channels)
    for (int32_t &sample : channel->m_samples)
      sample = Narrow(sample, interpretation);
  m_interpretation = interpretation;
  return 1;
}

uint16_t VDicomWaveformGroup::GetSampleInterpretation() { return m_interpretation; }

void VDicomWaveformGroup::SetWaveformOriginality(uint16_t originality) {
  // Any other value is ignored without notice and the previous setting stays.
  if (originality == VTDIC_WAVEFORM_ORIGINAL || originality == VTDIC_WAVEFORM_DERIVED)
    m_originality = originality;
}
uint16_t VDicomWaveformGroup::GetWaveformOriginality() { return m_originality; }

unsigned int VDicomWaveformGroup::SetMultiplexGroupLabel(const char *label) {
  const _DICOMVR *vr = VDicomVR::Find(kVrSH);
  // The limit is compared with the length in bytes, not characters. A null label skips the check
  // and goes on to SetOptionalText.
  if (label && vr && vr->maxLength && std::strlen(label) > vr->maxLength)
    return 0;
  return SetOptionalText(*m_pAttributes, kGroupLabel, kVrSH, label);
}
char *VDicomWaveformGroup::GetMultiplexGroupLabel() {
  return GetOptionalText(*m_pAttributes, kGroupLabel);
}

unsigned int VDicomWaveformGroup::SetMultiplexGroupTimeOffset(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kGroupTimeOffset, present, value);
}
unsigned int VDicomWaveformGroup::GetMultiplexGroupTimeOffset(double *value) {
  return GetOptionalDouble(*m_pAttributes, kGroupTimeOffset, value);
}
unsigned int VDicomWaveformGroup::SetTriggerTimeOffset(unsigned int present, double value) {
  return SetOptionalDouble(*m_pAttributes, kTriggerTimeOffset, present, value);
}
unsigned int VDicomWaveformGroup::GetTriggerTimeOffset(double *value) {
  return GetOptionalDouble(*m_pAttributes, kTriggerTimeOffset, value);
}
unsigned int VDicomWaveformGroup::SetTriggerSamplePosition(unsigned int present,
                                                           uint32_t position) {
  // The unsigned position travels through a signed long and is cast back in the getter, so large
  // values survive: 3000000000 is held as -1294967296 and returned as 3000000000. Positions here
  // count from 0; the group reading subtracts 1 from the element's value before calling.
  return SetOptionalLong(*m_pAttributes, kTriggerSamplePosition, kVrUL, present,
                         static_cast<int32_t>(position));
}
unsigned int VDicomWaveformGroup::GetTriggerSamplePosition(uint32_t *position) {
  int32_t value = 0;
  const unsigned int present = GetOptionalLong(*m_pAttributes, kTriggerSamplePosition, &value);
  // The caller's variable is written only when a position exists, so a default placed there
  // beforehand is kept.
  if (present && position)
    *position = static_cast<uint32_t>(value);
  return present;
}
unsigned int VDicomWaveformGroup::SetWaveformPaddingValue(unsigned int present, int32_t value) {
  // The value is stored under the group's current interpretation, so that has to be set first, as
  // the group reading does.
  return SetOptionalSample(*m_pAttributes, kPaddingValue, present, value, m_interpretation, true);
}
unsigned int VDicomWaveformGroup::GetWaveformPaddingValue(int32_t *value) {
  return GetOptionalSample(*m_pAttributes, kPaddingValue, m_interpretation, value);
}
