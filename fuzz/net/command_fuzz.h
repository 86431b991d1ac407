// Body of the DIMSE command decoder harness, shared by the libFuzzer entry and the replay test.
// Input: a command set as it arrives, implicit VR little endian, at most the 64 KiB the upper
// layer collects.
#ifndef VTDIC_FUZZ_NET_COMMAND_FUZZ_H
#define VTDIC_FUZZ_NET_COMMAND_FUZZ_H

#include <cstddef>
#include <cstdint>

namespace fuzznet {

// The load result. A command that loads is read into its record (texts at most 64
// characters, the attribute list counted from its value); a known command field is then
// built from the record, read back, built and read once more, and the last two records must
// agree, else the process aborts.
int decodeCommand(const uint8_t *data, size_t size);

} // namespace fuzznet

#endif
