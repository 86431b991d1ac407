// The per-thread event loop of connections: level-triggered epoll over the sockets, an eventfd
// for wake-ups, and a FIFO of events posted by the library, delivered first in each round.
// Readiness becomes the events of a connection: connect, accept, read (data waiting), write
// (room to send), close (the peer's end, reported only once everything before it was read).
//
// Sinks are named by an index and a generation: once a sink is removed, events still on their
// way to it (posted, or reported by epoll for a descriptor that was closed and reused) miss.
// Everything but Quit runs on the loop's own thread.
#ifndef VTDIC_PLATFORM_EVENT_LOOP_H
#define VTDIC_PLATFORM_EVENT_LOOP_H

#include <atomic>
#include <cstdint>
#include <vector>

namespace vtdic::platform {

using SinkId = uint64_t; // 0 names no sink

// Event codes, which are also the interest bits of a sink.
enum EventCode : uint32_t {
  kEventRead = 0x01,
  kEventWrite = 0x02,
  kEventAccept = 0x08,
  kEventConnect = 0x10,
  kEventClose = 0x20,
};

class EventTarget {
public:
  // error: an errno value, 0 for none. The target may remove its sink (or others) inside.
  virtual void OnEvent(SinkId id, uint32_t code, int error) = 0;
  // The loop ends (its thread exits) while the sink is still in it: the target lets go of the
  // descriptor and removes the sink.
  virtual void OnLoopEnd(SinkId id) = 0;

protected:
  ~EventTarget() = default;
};

// Pump results.
constexpr int kPumpDone = 0;
constexpr int kPumpQuit = 2;
// Pump's wait without a limit.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

class EventLoop {
public:
  // The calling thread's loop, created on first use; null when the system refuses one. It ends
  // with the thread, ending what is still open in it.
  static EventLoop *ForThread();
  ~EventLoop();
  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  // Watches fd for the interest (event codes); 0 when the system refuses.
  SinkId Add(int fd, EventTarget *target, uint32_t interest);
  // No event reaches the sink any more; the caller closes the descriptor afterwards.
  void Remove(SinkId id);
  bool Alive(SinkId id) const;
  void SetInterest(SinkId id, uint32_t interest);
  uint32_t Interest(SinkId id) const;
  // Queues an event for the sink behind those already posted.
  void Post(SinkId id, uint32_t code);

  // Delivers the posted events, then waits up to milliseconds (kWaitForever: no limit) for
  // readiness when nothing was posted, delivers what came and what that posted. kPumpQuit
  // when a quit was asked (the request is used up), else kPumpDone.
  int Pump(uint32_t milliseconds);
  // Asks the loop to return kPumpQuit from its current or next Pump; safe from any thread.
  void Quit();
  // Readable while the loop has something to deliver: an application with its own loop polls
  // it and calls Pump(0). From the first call on, events posted outside a Pump make it
  // readable too; before, nobody waits on it but Pump, which looks at them first.
  int Descriptor() {
    m_descriptorShared = true;
    return m_epoll;
  }

private:
  struct Slot {
    int fd = -1;
    EventTarget *target = nullptr;
    uint32_t generation = 1;
    uint32_t interest = 0;
    uint32_t registered = 0; // epoll mask in effect, 0 when not in the epoll set
    unsigned int depth = 0;  // deliveries in progress (a notification may pump again)
    bool readDeferred = false;
  };

  EventLoop(int epoll, int wake);
  Slot *Resolve(SinkId id);
  const Slot *Resolve(SinkId id) const;
  void UpdateRegistration(Slot &slot, SinkId id);
  void Wake();
  int PumpRound(uint32_t milliseconds);
  void DeliverPosted();
  void DeliverReadiness(SinkId id, uint32_t ready);
  // Hands one event to the target; a read for a sink whose delivery is still running waits
  // until that delivery has returned.
  void Deliver(SinkId id, uint32_t code, int error);

  int m_epoll;
  int m_wake;
  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_free;
  using Posted = std::vector<std::pair<SinkId, uint32_t>>;
  Posted m_posted;
  Posted m_spare;             // a delivered round's storage, kept for the next round
  unsigned int m_pumping = 0; // Pump calls in progress on this thread (a notification may pump)
  bool m_descriptorShared = false;
  std::atomic<bool> m_woken{false}; // the wake descriptor may be readable
  std::atomic<bool> m_quit{false};
};

} // namespace vtdic::platform

#endif
