/*
 * Asks getpid on each call, so a forked child gets its own number.
 */
#include "platform/process.h"

#include <unistd.h>

namespace vtdic::platform {

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

} // namespace vtdic::platform
