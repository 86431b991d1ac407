// The event loop underneath connections: posted events keep their order and come before
// readiness, and events addressed to a removed sink never reach a sink that reuses its
// descriptor or its slot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/event_loop.h"

namespace {

using vtdic::platform::EventLoop;
using vtdic::platform::SinkId;

struct Delivery {
  std::string target;
  uint32_t code;
  bool operator==(const Delivery &) const = default;
};

class Target final : public vtdic::platform::EventTarget {
public:
  Target(std::string name, std::vector<Delivery> &log) : m_name(std::move(name)), m_log(log) {}
  void OnEvent(SinkId, uint32_t code, int) override {
    m_log.push_back({m_name, code});
    if (onEvent)
      onEvent(code);
  }
  void OnLoopEnd(SinkId) override {}
  std::function<void(uint32_t)> onEvent;

private:
  std::string m_name;
  std::vector<Delivery> &m_log;
};

// A connected pair of local stream sockets, closed at the end.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0)
        close(f);
  }
  int fd[2] = {-1, -1};
};

constexpr uint32_t kRead = vtdic::platform::kEventRead;
constexpr uint32_t kWrite = vtdic::platform::kEventWrite;

TEST(EventLoop, PostedEventsComeInOrderAroundReadinessAndPostsOfTheLastPassWaitAPump) {
  EventLoop *loop = EventLoop::ForThread();
  ASSERT_NE(loop, nullptr);
  std::vector<Delivery> log;
  Target a("a", log), b("b", log);
  SocketPair one, two;
  const SinkId ida = loop->Add(one.fd[0], &a, kRead);
  const SinkId idb = loop->Add(two.fd[0], &b, 0);
  ASSERT_TRUE(ida && idb);
  ASSERT_EQ(write(one.fd[1], "x", 1), 1); // a is readable as well
  b.onEvent = [&](uint32_t code) {
    if (code == kWrite)
      loop->Post(idb, 0x40); // posted during delivery: after the readiness, in this Pump
    if (code == 0x40)
      loop->Post(idb, 0x80); // posted in the last pass: in the next Pump
  };
  loop->Post(ida, kWrite);
  loop->Post(idb, kWrite);
  loop->Post(idb, kRead);
  loop->Post(ida, 0x40);
  EXPECT_EQ(loop->Pump(0), vtdic::platform::kPumpDone);
  const std::vector<Delivery> first = {{"a", kWrite}, {"b", kWrite}, {"b", kRead},
                                       {"a", 0x40},   {"a", kRead},  {"b", 0x40}};
  EXPECT_EQ(log, first);
  log.clear();
  char byte;
  ASSERT_EQ(read(one.fd[0], &byte, 1), 1);
  EXPECT_EQ(loop->Pump(0), vtdic::platform::kPumpDone);
  EXPECT_EQ(log, (std::vector<Delivery>{{"b", 0x80}}));
  loop->Remove(ida);
  loop->Remove(idb);
}

TEST(EventLoop, StaleEventsForARemovedSinkMissTheOneThatReusesItsDescriptor) {
  EventLoop *loop = EventLoop::ForThread();
  std::vector<Delivery> log;
  Target old("old", log), fresh("fresh", log);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  const int reused = pair[0];
  const SinkId oldId = loop->Add(pair[0], &old, kRead);
  ASSERT_EQ(write(pair[1], "data", 4), 4);
  loop->Post(oldId, kWrite);
  loop->Post(oldId, kRead);
  loop->Remove(oldId);
  close(pair[0]);
  close(pair[1]);

  SocketPair next; // the lowest free descriptors: the closed one comes back
  ASSERT_EQ(next.fd[0], reused);
  const SinkId freshId = loop->Add(next.fd[0], &fresh, kRead);
  ASSERT_NE(freshId, oldId);
  EXPECT_FALSE(loop->Alive(oldId));
  EXPECT_TRUE(loop->Alive(freshId));
  EXPECT_EQ(loop->Pump(0), vtdic::platform::kPumpDone);
  EXPECT_TRUE(log.empty());         // neither the posted events nor the old data reached it
  loop->SetInterest(oldId, kWrite); // a stale name changes nothing either
  EXPECT_EQ(loop->Interest(freshId), kRead);
  loop->Remove(freshId);
}

TEST(EventLoop, ATargetMayRemoveItselfAndOthersInsideItsEvent) {
  EventLoop *loop = EventLoop::ForThread();
  std::vector<Delivery> log;
  Target first("first", log), second("second", log);
  SocketPair one, two;
  const SinkId secondId = loop->Add(two.fd[0], &second, kRead);
  SinkId firstId = 0;
  first.onEvent = [&](uint32_t) {
    loop->Remove(firstId);
    loop->Remove(secondId);
  };
  firstId = loop->Add(one.fd[0], &first, kRead);
  loop->Post(firstId, kWrite);
  loop->Post(firstId, kRead);
  loop->Post(secondId, kRead);
  ASSERT_EQ(write(two.fd[1], "x", 1), 1);
  EXPECT_EQ(loop->Pump(0), vtdic::platform::kPumpDone);
  EXPECT_EQ(log, (std::vector<Delivery>{{"first", kWrite}}));
}

} // namespace
