// libFuzzer entry of the A-ASSOCIATE decoder harness (associate_fuzz.cpp holds the body).
#include "associate_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzznet::decodeAssociate(data, size);
  return 0;
}
