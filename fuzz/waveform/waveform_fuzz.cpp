/*
 * Loads the input bytes as a DICOM data set and aborts when a waveform group breaks a rule, which
 * the fuzzer reports as a crash. ReadWaveformGroups checks each channel's sample count, then
 * CheckStoredAgain writes the group to a second data set and compares what comes back. Input that
 * does not load just returns its result code.
 */
#include "wave_fuzz.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <vtdic/waveform.h>

namespace fuzzwave {
namespace {

constexpr uint32_t kMostGroups = 8; // keeps each run short

std::vector<int32_t> Samples(VDicomWaveformChannel *channel) {
  uint32_t count = 0;
  const int32_t *samples = channel->GetChannelSamples(&count);
  return std::vector<int32_t>(samples, samples + count);
}

// The group stored in a new data set and read back must be the same.
void CheckStoredAgain(VDicomWaveformGroup &group) {
  VDicomDS copy;
  copy.SetTS(0x24, 0);
  const uint16_t added = copy.AddWaveformGroup(&group, 0, VTDIC_APPEND);
  if (added != VTDIC_OK) {
    // Only a NaN or infinite sampling frequency excuses a refusal; with a finite one, any refusal
    // aborts.
    if (std::isfinite(group.GetSamplingFrequency()))
      std::abort();
    return;
  }
  VDicomWaveformGroup back;
  // Equal channel counts are established here first, so the loop's index is valid in both groups.
  if (copy.GetWaveformGroup(0, &back) != VTDIC_OK ||
      back.GetNumberOfChannels() != group.GetNumberOfChannels() ||
      back.GetSampleInterpretation() != group.GetSampleInterpretation())
    std::abort();
  for (uint32_t c = 0; c < group.GetNumberOfChannels(); ++c)
    if (Samples(back.GetChannel(c)) != Samples(group.GetChannel(c)) ||
        back.GetChannel(c)->GetAnnotationCount() != group.GetChannel(c)->GetAnnotationCount())
      std::abort();
}

} // namespace

int ReadWaveformGroups(const uint8_t *data, size_t size) {
  VDicomDS ds;
  const uint16_t loaded = ds.LoadDSMemory(data, static_cast<uint32_t>(size), 0);
  if (loaded != VTDIC_OK)
    return loaded;
  const uint32_t groups = ds.GetWaveformGroupCount();
  // With 20 groups, only 0 to 7 are read.
  for (uint32_t g = 0; g < groups && g < kMostGroups; ++g) {
    VDicomWaveformGroup group;
    if (ds.GetWaveformGroup(g, &group) != VTDIC_OK) {
      if (group.GetNumberOfChannels() != 0)
        std::abort(); // a refused group is left empty
      continue;
    }
    for (uint32_t c = 0; c < group.GetNumberOfChannels(); ++c)
      if (Samples(group.GetChannel(c)).size() != group.GetNumberOfSamplesPerChannel())
        std::abort();
    CheckStoredAgain(group);
  }
  return loaded;
}

} // namespace fuzzwave
