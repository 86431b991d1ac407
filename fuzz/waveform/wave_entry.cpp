// libFuzzer entry of the WAVE reader harness (wave_fuzz.cpp holds the body).
#include "wave_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzwave::ParseWaveBytes(data, size);
  return 0;
}
