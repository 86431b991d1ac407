// libFuzzer entry of the load harness (reader_fuzz.cpp holds the body).
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreader::loadInput(data, size);
  return 0;
}
