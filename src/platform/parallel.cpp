/*
 * Spreads a batch of jobs over new threads and the calling thread, and joins them all before
 * returning.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vtdic::platform {

uint32_t WorkerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers); }

void RunParallel(uint32_t count, const std::function<void(uint32_t)> &job) {
  std::vector<std::thread> threads;
  // Counts the jobs already placed, job 0 being the caller's. With count 4 and a failure at the
  // third new thread, started stays 3: threads run 1 and 2, the caller 0 and 3.
  uint32_t started = 1;
  try {
    threads.reserve(count);
    for (; started < count; ++started)
      threads.emplace_back(job, started);
  } catch (const std::system_error &) { // no more threads to be had: the rest run here
  } catch (const std::bad_alloc &) {
  }
  if (count > 0)
    job(0);
  for (uint32_t i = started; i < count; ++i)
    job(i);
  for (std::thread &thread : threads)
    thread.join();
}

} // namespace vtdic::platform
