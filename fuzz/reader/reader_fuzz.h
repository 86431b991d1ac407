// The bodies of the reader harnesses, shared with the regression test that replays kept inputs:
// loading an input under the flags its first byte picks, reading every element every way,
// saving and reloading; and copying a loaded data set into a fresh one.
#ifndef FUZZ_READER_FUZZ_H
#define FUZZ_READER_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <functional>

class VDicomDS;

namespace fuzzreader {

// Inputs above this size only slow the fuzzer down; the reader's paths are all reached below.
constexpr size_t kMaxInput = 1 << 16;

// Load flags from the first byte: each bit adds one flag (or a pair), so every combination of
// them is reachable. The rest of the input is the data set's bytes.
uint16_t loadFlags(uint8_t selector);

// Shown the tree a harness made and whether the load was incomplete, before the harness
// works on it; the regression test records what it sees.
using Inspect = std::function<void(VDicomDS &tree, bool incomplete)>;

// The load harness: returns the load's result code. Inspects the loaded tree.
uint16_t loadInput(const uint8_t *data, size_t size, const Inspect &inspect = {});
// The copy harness: returns the copy's result code, or the load's when the load failed.
// Inspects the first copy (with the source's incomplete flag) when the load succeeded.
uint16_t copyInput(const uint8_t *data, size_t size, const Inspect &inspect = {});

} // namespace fuzzreader
#endif
