// Library load (every dictionary's built-in content, the IOD tree on its first use) and tag
// lookup, with the indexed VDicomTag::Find beside the plain walk it replaces, on the same tag mix.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

#include <vtdic/iod.h>
#include <vtdic/tag.h>

#include "dictionary/library_state.h"
#include "dictionary/tag_lookup.h"

namespace {

// Argument 1: each load starts from a trimmed heap, as in a process that has just started,
// so every node lands on a page touched for the first time. Argument 0: the load reuses the
// memory the unload before it freed.
void BM_LoadLibrary(benchmark::State &state) {
  const bool freshPages = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    vtdic::UnloadDictionaries();
    if (freshPages)
      malloc_trim(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(vtdic::LoadDictionaries());
  }
}
BENCHMARK(BM_LoadLibrary)->ArgName("fresh_pages")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The IOD tree is built by its first use after the library load.
void BM_FirstIodUse(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    vtdic::UnloadDictionaries();
    malloc_trim(0);
    vtdic::LoadDictionaries();
    state.ResumeTiming();
    benchmark::DoNotOptimize(VDicomIOD::GetFirst(nullptr, 1));
  }
}
BENCHMARK(BM_FirstIodUse)->Unit(benchmark::kMillisecond);

void BM_UnloadLibrary(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    vtdic::LoadDictionaries();
    state.ResumeTiming();
    vtdic::UnloadDictionaries();
  }
  vtdic::LoadDictionaries();
}
BENCHMARK(BM_UnloadLibrary)->Unit(benchmark::kMillisecond);

// What a reader meets in the headers of image files: every attribute the CT and MR image IODs
// define (nested sequence attributes included), item and delimitation tags, group lengths,
// private creators and private elements, and overlay tags in a repeating group.
std::vector<uint32_t> TagMix() {
  std::vector<uint32_t> tags;
  for (uint32_t classCode : {1u, 2u}) {
    _DICOMIOD *iodClass = VDicomIOD::FindClass(classCode);
    for (_DICOMIOD *node = VDicomIOD::GetChild(iodClass);
         node && &node->link != iodClass->link.next; node = VDicomIOD::GetNext(node, 0))
      if (node->kind == VTDIC_IOD_ELEMENT)
        tags.push_back(node->code);
  }
  const size_t standard = tags.size();
  for (size_t i = 0; i < standard / 4; ++i) {
    static const uint32_t kOthers[] = {0xFFFEE000, 0xFFFEE00D, 0xFFFEE0DD, 0x00080000,
                                       0x00280000, 0x00090010, 0x00291010, 0x00431027,
                                       0x60020010, 0x60003000, 0x7FE00010, 0x00191002};
    tags.push_back(kOthers[i % (sizeof kOthers / sizeof kOthers[0])]);
  }
  return tags;
}

template <_DICOMTAG *(*Lookup)(uint32_t)> void FindOverMix(benchmark::State &state) {
  const std::vector<uint32_t> tags = TagMix();
  for (auto _ : state)
    for (uint32_t tag : tags)
      benchmark::DoNotOptimize(Lookup(tag));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tags.size()));
  state.counters["tags"] = static_cast<double>(tags.size());
}

_DICOMTAG *IndexedFind(uint32_t tag) { return VDicomTag::Find(tag); }
_DICOMTAG *LinearFind(uint32_t tag) { return vtdic::FindTagLinear(tag); }

BENCHMARK(FindOverMix<IndexedFind>)->Name("BM_TagFind_Indexed");
BENCHMARK(FindOverMix<LinearFind>)->Name("BM_TagFind_Linear");

} // namespace

BENCHMARK_MAIN();
