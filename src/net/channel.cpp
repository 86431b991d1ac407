// The plain channel: bytes go straight to the socket.
#include "net/channel.h"

#include <vtdic/results.h>

#include "platform/tcp_socket.h"

namespace vtdic::net {
namespace {

// The platform calls give a failure as a negated code: it is made positive for SocketResult, whose
// result code is negated again to meet Channel's contract. Counts and the 0 of an ended stream
// pass unchanged.
int64_t Moved(int64_t moved) {
  return moved >= 0 ? moved : -platform::SocketResult(static_cast<int>(-moved));
}

class Plain final : public Channel {
public:
  int64_t Send(int fd, const uint8_t *bytes, size_t count) override {
    return Moved(platform::SendSome(fd, bytes, count));
  }
  int64_t Receive(int fd, uint8_t *buffer, size_t count) override {
    return Moved(platform::ReceiveSome(fd, buffer, count));
  }
  bool HoldsInput() const override { return false; }
  bool WaitsForWritable() const override { return true; }
  bool Failed() const override { return false; }
};

} // namespace

Channel &PlainChannel() {
  // Plain holds no state, so one object can serve every connection.
  static Plain plain;
  return plain;
}

} // namespace vtdic::net
