// A group to and from a RIFF WAVE file: 8-bit samples (unsigned PCM, A-law, mu-law) in one or
// two interleaved channels; 16-bit PCM read as its high bytes, offset to unsigned.
#include <vtdic/waveform.h>

#include <cmath>
#include <new>

#include "platform/riff_wave.h"

namespace {

using vtdic::platform::WaveFormat;

// The format tag of an interpretation that audio can carry, 0 for the others.
uint16_t FormatTagOf(uint16_t interpretation) {
  switch (interpretation) {
  case VTDIC_WAVEFORM_UB:
    return vtdic::platform::kWavePcm;
  case VTDIC_WAVEFORM_MB:
    return vtdic::platform::kWaveMuLaw;
  case VTDIC_WAVEFORM_AB:
    return vtdic::platform::kWaveALaw;
  default:
    return 0;
  }
}

uint16_t InterpretationOf(uint16_t formatTag) {
  if (formatTag == vtdic::platform::kWaveALaw)
    return VTDIC_WAVEFORM_AB;
  if (formatTag == vtdic::platform::kWaveMuLaw)
    return VTDIC_WAVEFORM_MB;
  return VTDIC_WAVEFORM_UB;
}

// The unsigned 8-bit value of a sample of the file: itself at 8 bits, the high byte of
// s + 32768 at 16 bits.
uint8_t SampleByte(const uint8_t *sample, uint16_t bits) {
  if (bits == 8)
    return sample[0];
  return static_cast<uint8_t>(sample[1] ^ 0x80);
}

} // namespace

uint16_t VDicomWaveformGroup::LoadAudio(const char *fileName, uint16_t) {
  Reset();
  if (!fileName)
    return VTDIC_ERR_ARGUMENT;
  WaveFormat format;
  std::vector<uint8_t> data;
  if (const uint16_t result = vtdic::platform::ReadWaveFile(fileName, &format, &data);
      result != VTDIC_OK)
    return result;
  const uint32_t bytesPerSample = format.bitsPerSample / 8u;
  const uint32_t frameBytes = format.channels * bytesPerSample;
  const uint32_t samples = static_cast<uint32_t>(data.size() / frameBytes);
  m_samplingFrequency = format.samplesPerSecond;
  m_interpretation = InterpretationOf(format.formatTag);
  for (uint16_t c = 0; c < format.channels; ++c)
    if (!AddChannel(VTDIC_APPEND)) {
      Reset();
      return VTDIC_ERR_MEMORY;
    }
  if (!SetNumberOfSamplesPerChannel(samples)) {
    Reset();
    return VTDIC_ERR_MEMORY;
  }
  for (uint16_t c = 0; c < format.channels; ++c) {
    std::vector<int32_t> &channel = m_channels[c]->m_samples;
    const uint8_t *sample = data.data() + c * bytesPerSample;
    for (uint32_t k = 0; k < samples; ++k, sample += frameBytes)
      channel[k] = SampleByte(sample, format.bitsPerSample);
  }
  return VTDIC_OK;
}

uint16_t VDicomWaveformGroup::SaveAudio(const char *fileName, uint16_t) {
  const size_t channels = m_channels.size();
  const uint16_t formatTag = FormatTagOf(m_interpretation);
  const double rate = std::trunc(m_samplingFrequency);
  if (!fileName || channels < 1 || channels > 2 || formatTag == 0 || !(rate >= 1.0) ||
      rate > 4294967295.0)
    return VTDIC_ERR_ARGUMENT;
  WaveFormat format;
  format.formatTag = formatTag;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSecond = static_cast<uint32_t>(rate);
  format.bitsPerSample = 8;
  std::vector<uint8_t> data;
  try {
    data.resize(size_t{m_samplesPerChannel} * channels);
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  for (size_t c = 0; c < channels; ++c) {
    const std::vector<int32_t> &samples = m_channels[c]->m_samples;
    for (size_t k = 0; k < samples.size(); ++k)
      data[k * channels + c] = static_cast<uint8_t>(samples[k]);
  }
  return vtdic::platform::WriteWaveFile(fileName, format, data);
}
