// libFuzzer entry of the waveform reader harness (waveform_fuzz.cpp holds the body).
#include "wave_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzwave::ReadWaveformGroups(data, size);
  return 0;
}
