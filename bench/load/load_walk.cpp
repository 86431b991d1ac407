// The load benchmark's driver: loads a file with LoadDS, visits every element of the tree and
// reads each element's header fields, then prints the element count, the time of load and walk
// and the peak resident memory of the process (getrusage), on one line:
//   elements=<n> load_ms=<t> walk_ms=<t> peak_kib=<k>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include <sys/resource.h>

#include <vtdic.h>

#include "stopwatch.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_walk FILE\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  VDicomDS dataSet;
  uint16_t result = dataSet.LoadDS(argv[1], 0);
  double loadMs = MillisecondsSince(start);
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "load_walk: %s: result %u\n", argv[1], static_cast<unsigned>(result));
    return 1;
  }
  start = std::chrono::steady_clock::now();
  uint32_t elements = 0;
  uint64_t checksum = 0; // keeps the walk from being optimised away
  for (_DICOMELEMENT *element = dataSet.GetFirstElement(nullptr, 1, 1); element != nullptr;
       element = dataSet.GetNextElement(element, 0, 1)) {
    ++elements;
    checksum += element->tag ^ element->vr ^ element->length;
  }
  double walkMs = MillisecondsSince(start);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("elements=%" PRIu32 " load_ms=%.3f walk_ms=%.3f peak_kib=%" PRId64
              " checksum=%" PRIu64 "\n",
              elements, loadMs, walkMs, static_cast<int64_t>(usage.ru_maxrss), checksum);
  return 0;
}
