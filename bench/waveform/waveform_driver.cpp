// Stores and reads one waveform group of CHANNELS x SAMPLES signed 16-bit samples, and prints
// the best time of several runs with a checksum of the samples:
//   bench_waveform store OUT [CHANNELS SAMPLES RUNS]   group built, stored, file saved
//   bench_waveform read IN [RUNS]                      file loaded, group 1 read
// Each store writes a new file, as the peer's save does. Output:
//   {"seconds": ..., "channels": ..., "samples": ..., "checksum": ...}
// Sample k of channel c is (k * 31 + c * 1009) % 4096 - 2048, as run_bench.py makes it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <vtdic.h>

namespace {

uint64_t Checksum(VDicomWaveformGroup &group) {
  uint64_t sum = 0;
  for (uint32_t c = 0; c < group.GetNumberOfChannels(); ++c) {
    uint32_t count = 0;
    const int32_t *samples = group.GetChannel(c)->GetChannelSamples(&count);
    for (uint32_t k = 0; k < count; ++k)
      sum = sum * 1000003u + static_cast<uint32_t>(samples[k] + 32768);
  }
  return sum;
}

bool Store(const char *out, uint32_t channels, uint32_t samples, VDicomWaveformGroup *made) {
  VDicomWaveformGroup &group = *made;
  group.SetSampleInterpretation(VTDIC_WAVEFORM_SS);
  group.SetSamplingFrequency(500);
  if (!group.SetNumberOfSamplesPerChannel(samples))
    return false;
  std::vector<int32_t> values(samples);
  for (uint32_t c = 0; c < channels; ++c) {
    for (uint32_t k = 0; k < samples; ++k)
      values[k] = static_cast<int32_t>((uint64_t{k} * 31 + c * 1009) % 4096) - 2048;
    VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
    if (!channel || channel->SetChannelSamples32(values.data(), samples) != samples)
      return false;
  }
  VDicomDS ds;
  ds.SetTS(0x24, 0);
  return ds.AddWaveformGroup(&group, 0, VTDIC_APPEND) == VTDIC_OK && ds.SaveDS(out, 0) == VTDIC_OK;
}

bool Read(const char *in, uint32_t *channels, uint32_t *samples, VDicomWaveformGroup *group) {
  VDicomDS ds;
  if (ds.LoadDS(in, 0) != VTDIC_OK || ds.GetWaveformGroup(0, group) != VTDIC_OK)
    return false;
  *channels = group->GetNumberOfChannels();
  *samples = group->GetNumberOfSamplesPerChannel();
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const bool store = argc >= 3 && std::strcmp(argv[1], "store") == 0;
  const bool read = argc >= 3 && std::strcmp(argv[1], "read") == 0;
  if (!store && !read) {
    std::fprintf(stderr, "usage: bench_waveform store OUT [CHANNELS SAMPLES RUNS] | read IN "
                         "[RUNS]\n");
    return 2;
  }
  uint32_t channels = store && argc > 3 ? std::atoi(argv[3]) : 12;
  uint32_t samples = store && argc > 4 ? std::atoi(argv[4]) : 1000000;
  const int runs = std::atoi(store ? (argc > 5 ? argv[5] : "3") : (argc > 3 ? argv[3] : "3"));
  double best = 1e300;
  uint64_t checksum = 0;
  for (int run = 0; run < runs; ++run) {
    VDicomWaveformGroup group; // its samples are summed after the timed steps
    if (store)
      std::remove(argv[2]); // a new file each run: replacing one would also flush it to disk
    const auto start = std::chrono::steady_clock::now();
    const bool done = store ? Store(argv[2], channels, samples, &group)
                            : Read(argv[2], &channels, &samples, &group);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!done) {
      std::fprintf(stderr, "bench_waveform: %s %s failed\n", argv[1], argv[2]);
      return 1;
    }
    best = std::min(best, took.count());
    checksum = Checksum(group);
  }
  std::printf("{\"seconds\": %.6f, \"channels\": %u, \"samples\": %u, \"checksum\": %llu}\n", best,
              channels, samples, static_cast<unsigned long long>(checksum));
  return 0;
}
