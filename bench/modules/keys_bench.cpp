// Directory records as the DICOMDIR builder makes and reads them: every key operation scans
// the records once, so building or walking n records costs in the order of n squared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

namespace {

// patients x studies x series x images records, level by level as a builder inserts them.
void BuildDirectory(VDicomDS &ds, uint32_t patients, uint32_t perLevel) {
  for (uint32_t p = 0; p < patients; ++p) {
    _DICOMELEMENT *patient = ds.InsertKey(nullptr, "PATIENT", 1);
    for (uint32_t s = 0; s < perLevel; ++s) {
      _DICOMELEMENT *study = ds.InsertKey(patient, "STUDY", 1);
      for (uint32_t r = 0; r < perLevel; ++r) {
        _DICOMELEMENT *series = ds.InsertKey(study, "SERIES", 0);
        for (uint32_t i = 0; i < perLevel; ++i)
          ds.InsertKey(series, "IMAGE", 0);
      }
    }
  }
}

uint32_t RecordCount(uint32_t patients, uint32_t perLevel) {
  return patients * (1 + perLevel * (1 + perLevel * (1 + perLevel)));
}

void InsertRecords(benchmark::State &state) {
  const auto patients = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    VDicomDS ds;
    ds.InitDS(VTDIC_CLASS_BASIC_DIRECTORY, 0x0024);
    BuildDirectory(ds, patients, 4);
  }
  state.SetItemsProcessed(int64_t{RecordCount(patients, 4)} * state.iterations());
}
BENCHMARK(InsertRecords)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void WalkRecords(benchmark::State &state) {
  const auto patients = static_cast<uint32_t>(state.range(0));
  VDicomDS ds;
  BuildDirectory(ds, patients, 4);
  for (auto _ : state) {
    uint32_t visited = 0;
    for (_DICOMELEMENT *k = ds.GetFirstKey(nullptr, 0); k; k = ds.GetNextKey(k, 0))
      ++visited;
    benchmark::DoNotOptimize(visited);
  }
  state.SetItemsProcessed(int64_t{RecordCount(patients, 4)} * state.iterations());
}
BENCHMARK(WalkRecords)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The builder's lookup of an existing record: the child chain of a parent, typed.
void FindRecords(benchmark::State &state) {
  const auto patients = static_cast<uint32_t>(state.range(0));
  VDicomDS ds;
  BuildDirectory(ds, patients, 4);
  std::vector<_DICOMELEMENT *> studies;
  for (_DICOMELEMENT *k = ds.FindFirstKey(nullptr, "STUDY", 0); k; k = ds.FindNextKey(k, 0))
    studies.push_back(k);
  for (auto _ : state)
    for (_DICOMELEMENT *study : studies)
      benchmark::DoNotOptimize(ds.FindLastKey(ds.GetChildKey(study), "SERIES", 1));
  state.SetItemsProcessed(int64_t(studies.size()) * state.iterations());
}
BENCHMARK(FindRecords)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// A data set of a class with every element of its modules.
void InitClass(benchmark::State &state) {
  VDicomDS ds;
  for (auto _ : state)
    ds.InitDS(static_cast<uint32_t>(state.range(0)), 0);
}
BENCHMARK(InitClass)->Arg(0)->Arg(92); // CR, Enhanced MR

} // namespace

BENCHMARK_MAIN();
