// Work spread over threads for a moment: a batch of independent jobs run at once, waited for.
#ifndef VTDIC_PLATFORM_PARALLEL_H
#define VTDIC_PLATFORM_PARALLEL_H

#include <cstdint>
#include <functional>

namespace vtdic::platform {

// How many jobs are worth running at once here: the hardware threads, at least 1, at most
// kMaxWorkers.
constexpr uint32_t kMaxWorkers = 8;
uint32_t WorkerCount();

// Runs job(0) .. job(count - 1), each on a thread of its own but the first, which runs on the
// caller's, and returns when all have ended. Jobs that cannot get a thread run on the
// caller's. A job must not throw.
void RunParallel(uint32_t count, const std::function<void(uint32_t)> &job);

} // namespace vtdic::platform

#endif
