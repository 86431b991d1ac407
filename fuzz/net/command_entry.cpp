// libFuzzer entry of the DIMSE command decoder harness (command_fuzz.cpp holds the body).
#include "command_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzznet::decodeCommand(data, size);
  return 0;
}
