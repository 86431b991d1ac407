// libFuzzer entry of the ISCL packet harness (iscl_fuzz.cpp holds the body).
#include "iscl_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzziscl::feedPackets(data, size);
  return 0;
}
