// VDicomFile access patterns of the data set code: many small writes into a memory stream, and
// the small reads of element headers from a file on disk, directly and through the callbacks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <unistd.h>

#include <vtdic/file.h>

namespace {

constexpr uint32_t kStreamSize = 1 << 20;

void MemorySmallWrites(benchmark::State &state) {
  const auto piece = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> bytes(piece, 0x5A);
  for (auto _ : state) {
    VDicomFile file;
    file.Open(nullptr, kFileMemory | kFileOwned);
    for (uint32_t written = 0; written < kStreamSize; written += piece)
      file.Write(bytes.data(), piece);
    benchmark::DoNotOptimize(file.GetMemory());
  }
  state.SetBytesProcessed(int64_t{kStreamSize} * state.iterations());
}
BENCHMARK(MemorySmallWrites)->Arg(16)->Arg(4096);

// Reads a 1 MiB file in 8-byte pieces, the size of an element header.
void FileHeaderSizedReads(benchmark::State &state) {
  char path[] = "/tmp/DICbenchXXXXXX";
  const int fd = ::mkstemp(path);
  const std::vector<uint8_t> bytes(kStreamSize, 1);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot make the input file");
    return;
  }
  ::close(fd);
  const uint16_t direct = kFileRead | kFileOwned;
  const uint16_t flags = state.range(0) ? kFileLoadByName : direct;
  uint8_t header[8];
  for (auto _ : state) {
    VDicomFile file;
    file.Open(path, flags);
    while (file.Read(header, sizeof header))
      benchmark::DoNotOptimize(header);
  }
  ::unlink(path);
  state.SetBytesProcessed(int64_t{kStreamSize} * state.iterations());
}
BENCHMARK(FileHeaderSizedReads)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
