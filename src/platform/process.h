// The identity of the running process.
#ifndef VTDIC_PLATFORM_PROCESS_H
#define VTDIC_PLATFORM_PROCESS_H

#include <cstdint>

namespace vtdic::platform {

// The operating system's number of this process (unique among running processes).
uint32_t ProcessId();

} // namespace vtdic::platform

#endif
