// Bodies of the waveform harnesses, shared by the libFuzzer entries and the replay test.
#ifndef VTDIC_FUZZ_WAVEFORM_WAVE_FUZZ_H
#define VTDIC_FUZZ_WAVEFORM_WAVE_FUZZ_H

#include <cstddef>
#include <cstdint>

namespace fuzzwave {

// Arbitrary bytes as a WAVE file: the parse result. What parses must lie inside the bytes and
// have a format the reader accepts, and a file written from that format and data must parse
// to the same; else the process aborts.
int ParseWaveBytes(const uint8_t *data, size_t size);

// Arbitrary bytes as a data set: the load result. Every group that reads must hold its
// samples in every channel, store into a new data set and read back to the same samples and
// annotations; else the process aborts.
int ReadWaveformGroups(const uint8_t *data, size_t size);

} // namespace fuzzwave

#endif
