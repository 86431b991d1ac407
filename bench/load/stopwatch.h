// Wall time for the benchmark drivers.
#ifndef VTDIC_BENCH_LOAD_STOPWATCH_H
#define VTDIC_BENCH_LOAD_STOPWATCH_H

#include <chrono>

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

#endif
