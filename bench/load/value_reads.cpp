// The value benchmark's driver: loads a file with LoadDS, finds the first element with the tag
// anywhere in the tree and reads all its values as doubles (GetDoubleValue of all of them from
// a fresh parse; then from another fresh parse one call per index) and as display text
// (GetConvertValue: the size, then the text), each timed, on one line:
//   values=<n> text_bytes=<n> load_ms=<t> doubles_ms=<t> by_index_ms=<t> text_ms=<t>
// usage: value_reads FILE TAG   (TAG in hexadecimal, group and element: 30060050)
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vtdic.h>

#include "stopwatch.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: value_reads FILE TAG\n");
    return 2;
  }
  const auto tag = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16));
  auto start = std::chrono::steady_clock::now();
  VDicomDS dataSet;
  const uint16_t result = dataSet.LoadDS(argv[1], 0);
  const double loadMs = MillisecondsSince(start);
  _DICOMELEMENT *element = result == VTDIC_OK ? dataSet.FindFirstElement(nullptr, tag, 0) : nullptr;
  if (!element) {
    std::fprintf(stderr, "value_reads: %s: result %u, element %s\n", argv[1],
                 static_cast<unsigned>(result), argv[2]);
    return 1;
  }

  start = std::chrono::steady_clock::now();
  dataSet.FreeValue(element);
  const double *doubles = dataSet.GetDoubleValue(element, 0, VTDIC_ALL_VALUES);
  const uint32_t count = doubles ? dataSet.GetCountValue(element) : 0;
  const double doublesMs = MillisecondsSince(start);
  double sum = 0; // keeps the reads from being optimised away
  for (uint32_t i = 0; i < count; ++i)
    sum += doubles[i];

  start = std::chrono::steady_clock::now();
  dataSet.FreeValue(element);
  for (uint32_t i = 0; i < count; ++i)
    if (const double *value = dataSet.GetDoubleValue(element, i, 1))
      sum -= *value;
  const double byIndexMs = MillisecondsSince(start);

  start = std::chrono::steady_clock::now();
  const uint32_t size = dataSet.GetConvertValue(element, nullptr);
  std::string text(size, '\0');
  const bool rendered = size && dataSet.GetConvertValue(element, text.data()) == size;
  const double textMs = MillisecondsSince(start);
  if (!doubles || !rendered) {
    std::fprintf(stderr, "value_reads: %s: the values cannot be read\n", argv[1]);
    return 1;
  }
  std::printf("values=%" PRIu32 " text_bytes=%" PRIu32
              " load_ms=%.3f doubles_ms=%.3f by_index_ms=%.3f text_ms=%.3f check=%.3f\n",
              count, size, loadMs, doublesMs, byIndexMs, textMs, sum);
  return 0;
}
