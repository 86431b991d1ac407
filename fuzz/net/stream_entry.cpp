// libFuzzer entry of the PDU stream harness (stream_fuzz.cpp holds the body).
#include "stream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzznet::feedStream(data, size);
  return 0;
}
