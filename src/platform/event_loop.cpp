#include "platform/event_loop.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/tcp_socket.h"

namespace vtdic::platform {
namespace {

constexpr SinkId kWakeId = 0;
constexpr int kBatch = 64;

thread_local std::unique_ptr<EventLoop> t_loop;

uint32_t IndexOf(SinkId id) { return static_cast<uint32_t>(id) - 1; }
uint32_t GenerationOf(SinkId id) { return static_cast<uint32_t>(id >> 32); }
SinkId MakeId(uint32_t index, uint32_t generation) {
  return SinkId{generation} << 32 | (SinkId{index} + 1);
}

// The epoll events that serve an interest. A deferred read leaves EPOLLIN out until the
// delivery in progress has returned, so the level-triggered loop does not spin meanwhile.
uint32_t EpollMask(uint32_t interest) {
  uint32_t mask = 0;
  if (interest & kEventRead)
    mask |= EPOLLIN | EPOLLRDHUP;
  if (interest & kEventAccept)
    mask |= EPOLLIN;
  if (interest & (kEventConnect | kEventWrite))
    mask |= EPOLLOUT;
  return mask;
}

// One read takes the whole count and leaves the descriptor unreadable.
void DrainWake(int wake) {
  uint64_t count;
  [[maybe_unused]] const ssize_t taken = read(wake, &count, sizeof count);
}

} // namespace

EventLoop *EventLoop::ForThread() {
  if (t_loop)
    return t_loop.get();
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeId;
  if (epoll < 0 || wake < 0 || epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &event) != 0) {
    if (epoll >= 0)
      close(epoll);
    if (wake >= 0)
      close(wake);
    return nullptr;
  }
  t_loop.reset(new (std::nothrow) EventLoop(epoll, wake));
  if (!t_loop) {
    close(epoll);
    close(wake);
  }
  return t_loop.get();
}

EventLoop::EventLoop(int epoll, int wake) : m_epoll(epoll), m_wake(wake) {}

EventLoop::~EventLoop() {
  for (size_t index = 0; index < m_slots.size(); ++index)
    if (m_slots[index].target) // ending one sink may end others (a server's connections)
      m_slots[index].target->OnLoopEnd(
          MakeId(static_cast<uint32_t>(index), m_slots[index].generation));
  close(m_wake);
  close(m_epoll);
}

EventLoop::Slot *EventLoop::Resolve(SinkId id) {
  return const_cast<Slot *>(static_cast<const EventLoop *>(this)->Resolve(id));
}

const EventLoop::Slot *EventLoop::Resolve(SinkId id) const {
  if (id == kWakeId)
    return nullptr;
  const uint32_t index = IndexOf(id);
  if (index >= m_slots.size())
    return nullptr;
  const Slot &slot = m_slots[index];
  return slot.target && slot.generation == GenerationOf(id) ? &slot : nullptr;
}

SinkId EventLoop::Add(int fd, EventTarget *target, uint32_t interest) {
  uint32_t index;
  try {
    if (m_free.empty()) {
      m_slots.emplace_back();
      index = static_cast<uint32_t>(m_slots.size() - 1);
    } else {
      index = m_free.back();
      m_free.pop_back();
    }
  } catch (const std::bad_alloc &) {
    return 0;
  }
  Slot &slot = m_slots[index];
  slot.fd = fd;
  slot.target = target;
  slot.interest = interest;
  slot.registered = 0;
  slot.depth = 0;
  slot.readDeferred = false;
  const SinkId id = MakeId(index, slot.generation);
  UpdateRegistration(slot, id);
  if (EpollMask(interest) && !slot.registered) {
    Remove(id);
    return 0;
  }
  return id;
}

void EventLoop::Remove(SinkId id) {
  Slot *slot = Resolve(id);
  if (!slot)
    return;
  if (slot->registered)
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, slot->fd, nullptr);
  slot->target = nullptr;
  slot->fd = -1;
  slot->registered = 0;
  ++slot->generation; // events still addressed to the old name miss from now on
  if (slot->generation == 0)
    slot->generation = 1;
  const uint32_t index = IndexOf(id);
  try {
    m_free.push_back(index);
  } catch (const std::bad_alloc &) {
    // The slot stays unused; nothing else is lost.
  }
}

bool EventLoop::Alive(SinkId id) const { return Resolve(id) != nullptr; }

void EventLoop::SetInterest(SinkId id, uint32_t interest) {
  Slot *slot = Resolve(id);
  if (!slot)
    return;
  slot->interest = interest;
  UpdateRegistration(*slot, id);
}

uint32_t EventLoop::Interest(SinkId id) const {
  const Slot *slot = Resolve(id);
  return slot ? slot->interest : 0;
}

void EventLoop::UpdateRegistration(Slot &slot, SinkId id) {
  const uint32_t mask = EpollMask(slot.readDeferred ? slot.interest & ~kEventRead : slot.interest);
  if (mask == slot.registered)
    return;
  // Without interest the descriptor leaves the set: a hung-up socket would otherwise report
  // EPOLLHUP on every round.
  if (mask == 0) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, slot.fd, nullptr);
    slot.registered = 0;
    return;
  }
  epoll_event event{};
  event.events = mask;
  event.data.u64 = id;
  if (epoll_ctl(m_epoll, slot.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, slot.fd, &event) == 0)
    slot.registered = mask;
}

// What is posted while a Pump delivers is delivered before that Pump returns, so only events
// posted from outside a Pump need the wake descriptor, and only when an application waits on
// ours.
void EventLoop::Post(SinkId id, uint32_t code) {
  const bool wasEmpty = m_posted.empty();
  try {
    m_posted.emplace_back(id, code);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (wasEmpty && !m_pumping && m_descriptorShared)
    Wake();
}

void EventLoop::Wake() {
  m_woken.store(true);
  const uint64_t one = 1;
  // A full counter already wakes the loop, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
}

void EventLoop::Quit() {
  m_quit.store(true);
  Wake();
}

void EventLoop::Deliver(SinkId id, uint32_t code, int error) {
  Slot *slot = Resolve(id);
  if (!slot)
    return;
  if (code == kEventRead && slot->depth > 0) {
    if (!slot->readDeferred) {
      slot->readDeferred = true;
      UpdateRegistration(*slot, id);
    }
    return;
  }
  ++slot->depth;
  slot->target->OnEvent(id, code, error);
  slot = Resolve(id); // the target may have removed its sink, and slots may have moved
  if (!slot || --slot->depth > 0 || !slot->readDeferred)
    return;
  slot->readDeferred = false;
  UpdateRegistration(*slot, id);
  Post(id, kEventRead);
}

void EventLoop::DeliverPosted() {
  Posted round = std::move(m_spare);
  round.clear();
  round.swap(m_posted);
  for (const auto &[id, code] : round)
    Deliver(id, code, 0);
  round.clear();
  if (round.capacity() > m_spare.capacity())
    m_spare = std::move(round);
}

// Readiness in the order a connection expects: a pending connect or accept alone; otherwise
// data first, the peer's close only when no data is left, then room to write.
void EventLoop::DeliverReadiness(SinkId id, uint32_t ready) {
  const Slot *slot = Resolve(id);
  if (!slot)
    return;
  const int fd = slot->fd;
  const uint32_t interest = slot->interest;
  if (interest & kEventConnect) {
    if (ready & (EPOLLOUT | EPOLLERR | EPOLLHUP))
      Deliver(id, kEventConnect, PendingError(fd));
    return;
  }
  if (interest & kEventAccept) {
    if (ready & (EPOLLIN | EPOLLERR)) {
      // Off until the next accept, as level-triggered readiness would repeat it every round.
      SetInterest(id, interest & ~kEventAccept);
      Deliver(id, kEventAccept, ready & EPOLLERR ? PendingError(fd) : 0);
    }
    return;
  }
  // Readable without a hang-up or error: data waits, and nothing needs asking.
  if ((interest & kEventRead) &&
      (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == EPOLLIN) {
    Deliver(id, kEventRead, 0);
  } else if ((interest & kEventRead) && (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
    size_t waiting = 0;
    const int error = PendingBytes(fd, &waiting);
    int closeError = 0;
    if (!error && waiting)
      Deliver(id, kEventRead, 0);
    else if (PeerClosed(fd, &closeError))
      Deliver(id, kEventClose, closeError);
    else if (error)
      Deliver(id, kEventRead, error);
  }
  slot = Resolve(id);
  if (slot && (slot->interest & kEventWrite) && (ready & EPOLLOUT))
    Deliver(id, kEventWrite, 0);
}

int EventLoop::Pump(uint32_t milliseconds) {
  if (m_woken.exchange(false))
    DrainWake(m_wake);
  if (m_quit.exchange(false))
    return kPumpQuit;
  ++m_pumping;
  const int result = PumpRound(milliseconds);
  --m_pumping;
  // Left over for a later Pump: an application waiting on the descriptor must see it.
  if (!m_posted.empty() && !m_pumping && m_descriptorShared)
    Wake();
  return result;
}

int EventLoop::PumpRound(uint32_t milliseconds) {
  const bool posted = !m_posted.empty();
  DeliverPosted();
  if (m_quit.exchange(false))
    return kPumpQuit;
  int timeout = 0;
  if (!posted && m_posted.empty())
    timeout = milliseconds == kWaitForever
                  ? -1
                  : static_cast<int>(milliseconds > INT_MAX ? INT_MAX : milliseconds);
  epoll_event events[kBatch];
  int count = epoll_wait(m_epoll, events, kBatch, timeout);
  if (count < 0)
    count = 0; // interrupted: the caller pumps again
  for (int i = 0; i < count; ++i) {
    if (events[i].data.u64 == kWakeId) {
      m_woken.store(false);
      DrainWake(m_wake);
    } else {
      DeliverReadiness(events[i].data.u64, events[i].events);
    }
  }
  // What the notifications posted (a reply's write, most often) goes out in this round.
  DeliverPosted();
  return m_quit.exchange(false) ? kPumpQuit : kPumpDone;
}

} // namespace vtdic::platform
