// Times the RLE codec in-process on the frames run_bench.py prepares in a folder:
//   bench_rle <folder> [Google Benchmark options]
// For each name of gray16 (512 x 512, 16 bits) and rgb8 (1024 x 1024, 8-bit RGB) the folder holds
// <name>.native (the native frame) and <name>.rle (the frame dcmcrle coded, one item's value).
// Decoding works on dcmcrle's frame; encoding on the native frame. Before timing, both are
// checked: the decoded frame must equal the native one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <vtdic/results.h>

#include "imaging/rle/rle_decode.h"
#include "imaging/rle/rle_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Input {
  const char *name;
  vtdic::RleFrameLayout layout;
  Bytes native;
  Bytes rle;
};

Bytes ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Decode(benchmark::State &state, const Input *input) {
  Bytes native(input->native.size());
  for (auto _ : state) {
    if (vtdic::DecodeRleFrame(input->rle, input->layout, native) != VTDIC_OK)
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(native.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * native.size()));
}

void Encode(benchmark::State &state, const Input *input) {
  Bytes item;
  for (auto _ : state) {
    if (vtdic::EncodeRleFrame(input->native, input->layout, item) != VTDIC_OK)
      state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(item.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->native.size()));
  state.counters["coded_bytes"] = static_cast<double>(item.size());
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_rle <folder> [benchmark options]\n");
    return 2;
  }
  static Input inputs[] = {{"gray16", {512, 512, 1, 16, 0}, {}, {}},
                           {"rgb8", {1024, 1024, 3, 8, 0}, {}, {}}};
  for (Input &input : inputs) {
    const std::string base = std::string(argv[1]) + "/" + input.name;
    input.native = ReadFile(base + ".native");
    input.rle = ReadFile(base + ".rle");
    Bytes decoded(input.native.size());
    if (input.native.size() != vtdic::RleNativeFrameSize(input.layout) ||
        vtdic::DecodeRleFrame(input.rle, input.layout, decoded) != VTDIC_OK ||
        decoded != input.native) {
      std::fprintf(stderr, "%s: the frames in %s do not match\n", input.name, argv[1]);
      return 1;
    }
    benchmark::RegisterBenchmark((std::string("decode/") + input.name).c_str(), Decode, &input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("encode/") + input.name).c_str(), Encode, &input)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
