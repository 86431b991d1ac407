// The element tree as the reader uses it (items appended, elements in ascending tag order) beside
// the orders that take the linear walk, edits that fragment a value into many segments, and the
// cost of many small data sets.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

#include "dataset/tree/internals.h"

namespace {

constexpr uint32_t kItem = 0xFFFEE000;
constexpr uint32_t kSequence = 0x00081140;

void ItemsAppended(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    VDicomDS ds;
    _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
      benchmark::DoNotOptimize(ds.InsertElement(sequence, 1, kItem, 0, 1, VTDIC_APPEND));
  }
  state.SetItemsProcessed(int64_t{count} * state.iterations());
}
BENCHMARK(ItemsAppended)->Arg(50000);

// The same items placed by an explicit position at the end: a walk over the list each time.
void ItemsByPosition(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    VDicomDS ds;
    _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
      benchmark::DoNotOptimize(ds.InsertElement(sequence, 1, kItem, 0, 1, i));
  }
  state.SetItemsProcessed(int64_t{count} * state.iterations());
}
BENCHMARK(ItemsByPosition)->Arg(5000);

// Private elements of one group: in ascending order each one is appended; in a shuffled order
// each insertion walks the list to its place.
void RootElements(benchmark::State &state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const bool ascending = state.range(1) != 0;
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i)
    order[i] = ascending ? i + 1 : (i * 7919u) % count + 1; // 7919 is prime: a permutation
  for (auto _ : state) {
    VDicomDS ds;
    for (uint32_t element : order)
      benchmark::DoNotOptimize(
          ds.InsertElement(nullptr, 0, 0x00290000 | element, VTDIC_VR_CODE('L', 'O'), 0, 0));
  }
  state.SetItemsProcessed(int64_t{count} * state.iterations());
}
BENCHMARK(RootElements)->Args({20000, 1})->Args({5000, 0});

// Single-byte overwrites all over a value in an input block, then one whole read.
void ScatteredOverwrites(benchmark::State &state) {
  const auto edits = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> input(1 << 20, 'x');
  std::vector<uint8_t> whole(input.size());
  for (auto _ : state) {
    VDicomFile file;
    file.SetMemoryBuffer(input.data(), static_cast<uint32_t>(input.size()), 1);
    VDicomDS ds;
    _DICOMELEMENT *value = ds.InsertElement(nullptr, 0, 0x00291010, VTDIC_VR_CODE('O', 'B'), 0, 0);
    VDicomDSInternals::AttachFileSegment(ds, value, &file, 0, static_cast<uint32_t>(input.size()));
    for (uint32_t i = 0; i < edits; ++i) {
      const uint8_t byte = static_cast<uint8_t>(i);
      VDicomDSInternals::SetFileBinaryValue(ds, value, &byte, (i * 7919u) % (1 << 20), 1);
    }
    benchmark::DoNotOptimize(ds.GetBinaryValue(value, whole.data(), value->length));
    state.counters["segments"] = value->segmentCount;
  }
}
BENCHMARK(ScatteredOverwrites)->Arg(10000);

// Command-set sized data sets, created, filled and destroyed.
void SmallDataSets(benchmark::State &state) {
  const auto count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::unique_ptr<VDicomDS>> sets;
    sets.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      sets.push_back(std::make_unique<VDicomDS>());
      sets.back()->InitCS(0x0001, 1);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
}
BENCHMARK(SmallDataSets)->Arg(5000);

} // namespace

BENCHMARK_MAIN();
