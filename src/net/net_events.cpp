// VDicomNet's process-wide start and stop, and the calling thread's event loop.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <atomic>

#include "net/net_started.h"
#include "platform/event_loop.h"

namespace vtdic::net {
namespace {

// Sockets need no library to be loaded here; the flag keeps the rule that nothing works
// between ShutDown and the next StartUp.
std::atomic<bool> g_started{false};

} // namespace

bool NetworkStarted() { return g_started.load(); }

} // namespace vtdic::net

using vtdic::platform::EventLoop;

int VDicomNet::StartUp() {
  vtdic::net::g_started.store(true);
  return VTDIC_OK;
}

void VDicomNet::ShutDown() { vtdic::net::g_started.store(false); }

int VDicomNet::PumpEvents(unsigned int milliseconds) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  EventLoop *loop = EventLoop::ForThread();
  return loop ? loop->Pump(milliseconds) : VTDIC_ERR_MEMORY;
}

int VDicomNet::QuitEvents(void *loop) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  EventLoop *target = loop ? static_cast<EventLoop *>(loop) : EventLoop::ForThread();
  if (!target)
    return VTDIC_ERR_MEMORY;
  target->Quit();
  return VTDIC_OK;
}

void *VDicomNet::GetEventLoop() { return EventLoop::ForThread(); }

int VDicomNet::GetEventDescriptor() {
  EventLoop *loop = EventLoop::ForThread();
  return loop ? loop->Descriptor() : -1;
}
