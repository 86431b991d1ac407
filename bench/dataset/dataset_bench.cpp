// The element tree as the reader uses it (items appended, elements in ascending tag order) beside
// elements in other orders and items placed by position (a walk to the position), deep copies,
// edits that fragment a value into many segments, and the cost of many small data sets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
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

// Private data elements of odd groups in ascending order (each one appended), with the highest
// first (each one placed behind the one before), and in a random order (placed through the
// list's index).
enum Order { kAscending, kHighestFirst, kRandom };

std::vector<uint32_t> Tags(uint32_t count, Order order) {
  std::vector<uint32_t> tags(count);
  for (uint32_t i = 0; i < count; ++i)
    tags[i] = (0x0009u + 2 * (i / 0xF000)) << 16 | (0x1000 + i % 0xF000);
  if (order == kHighestFirst)
    std::rotate(tags.begin(), tags.end() - 1, tags.end());
  else if (order == kRandom)
    std::shuffle(tags.begin(), tags.end(), std::mt19937(3));
  return tags;
}

void RootElements(benchmark::State &state) {
  const std::vector<uint32_t> tags =
      Tags(static_cast<uint32_t>(state.range(0)), static_cast<Order>(state.range(1)));
  for (auto _ : state) {
    VDicomDS ds;
    for (uint32_t tag : tags)
      benchmark::DoNotOptimize(ds.InsertElement(nullptr, 0, tag, VTDIC_VR_CODE('L', 'O'), 0, 0));
  }
  state.SetItemsProcessed(static_cast<int64_t>(tags.size()) * state.iterations());
}
BENCHMARK(RootElements)
    ->Args({120000, kAscending})
    ->Args({120000, kHighestFirst})
    ->Args({120000, kRandom});

// A deep copy of a data set whose root level holds the elements: each one is looked for among
// those copied before it.
void CopyElements(benchmark::State &state) {
  VDicomDS source;
  const uint16_t value = 7;
  for (uint32_t tag : Tags(static_cast<uint32_t>(state.range(0)), kAscending))
    source.SetShortValue(source.InsertElement(nullptr, 0, tag, VTDIC_VR_CODE('U', 'S'), 0, 0),
                         reinterpret_cast<const int16_t *>(&value), 1);
  for (auto _ : state) {
    VDicomDS copy;
    benchmark::DoNotOptimize(copy.CopyDS(nullptr, &source, nullptr));
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(CopyElements)->Arg(120000);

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
