/*
 * Drives an ISCL session with packets cut from the input, with both of its neighbours replaced by
 * local objects. The session calls back into Link: SendPacket aborts unless the header's length
 * plus the header size equals the packet's size, CloseNow ends the read loop, and PostQueue only
 * raises a flag. The loop acts on that flag after Process returns, so RunQueue is not entered from
 * inside a callback.
 */
#include "iscl_fuzz.h"

#include <vtdic/net.h>

#include <cstdlib>
#include <vector>

#include "net/iscl/iscl_packet.h"
#include "net/iscl/iscl_session.h"

namespace fuzziscl {
namespace {

using vtdic::net::IsclSession;

constexpr uint64_t kKey = 0x0123456789ABCDEFull;
constexpr size_t kLimit = 256 * 1024;

// A connection whose authentication always succeeds, so packets reach every state.
class Peer final : public VDicomNet {
public:
  Peer() : VDicomNet(nullptr, kSecureISCL) {}
  int GetChallengeISCL(uint64_t *challenge, uint64_t key) override {
    *challenge = key ^ 0x5555;
    return 0;
  }
  int InternalAuthenticateISCL(uint64_t challenge, uint64_t *response, uint64_t key) override {
    *response = challenge + key;
    return 0;
  }
  int ExternalAuthenticateISCL(uint64_t, uint64_t, uint64_t) override { return 0; }
};

// What the session sends is checked against the bounds its peer applies.
class Link final : public vtdic::net::IsclLink {
public:
  int SendPacket(const std::vector<uint8_t> &packet) override {
    vtdic::net::iscl::Header header;
    if (packet.size() < vtdic::net::iscl::kHeaderSize ||
        !vtdic::net::iscl::ReadHeader(packet.data(), &header) ||
        header.length + vtdic::net::iscl::kHeaderSize != packet.size())
      std::abort();
    return 0;
  }
  void PostQueue() override { queued = true; }
  void CloseNow() override { open = false; }
  bool Open() const override { return open; }
  size_t ReceiveLimit() const override { return kLimit; }
  bool open = true, queued = false;
};

} // namespace

int feedPackets(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  Peer owner;
  Link link;
  // Declared after owner and link, so it is destroyed before the two objects it points to.
  IsclSession session(&owner, &link);
  const uint8_t choice = data[0];
  vtdic::net::IsclSettings &settings = session.Settings();
  settings.encryption = choice & 1 ? vtdic::net::kIsclEncryptionDes : 0;
  // Bit 1 wins over bit 2: a first byte of 6 selects MD5, and 4 selects the DES MAC.
  settings.code = choice & 2   ? vtdic::net::kIsclCodeMd5
                  : choice & 4 ? vtdic::net::kIsclCodeDesMac
                               : 0;
  settings.encryptIndex = choice & 8 ? vtdic::net::kIsclSessionKey : 0;
  settings.encryptKeys[0] = settings.mutualKeys[0] = kKey;
  settings.encryptKeySet[0] = true;
  settings.authData = {1, 2, 3};
  if (choice & 16)
    session.Accepted();
  else
    session.Connected();
  const uint8_t message[] = {5, 0, 0, 0, 0, 4, 0, 0, 0, 0};
  session.Enqueue(IsclSession::Kind::kMessage, message, sizeof message);
  size_t at = 1;
  // FrameSize gets no length, so a whole header must remain. The subtraction cannot wrap: at
  // starts at 1 and grows by at most what is left.
  while (link.open && size - at >= vtdic::net::iscl::kHeaderSize) {
    const size_t frame = session.FrameSize(data + at);
    // A zero size would leave at unchanged and loop forever.
    if (frame == 0) {
      session.Malformed();
      break;
    }
    if (frame > size - at)
      break;
    // The packet in a heap block of its own size, so that a read past it is caught.
    const std::vector<uint8_t> packet(data + at, data + at + frame);
    session.Process(0, packet.data(), packet.size());
    at += frame;
    if (link.queued) {
      // Cleared before RunQueue, so a PostQueue made during it is kept for the next round.
      link.queued = false;
      session.RunQueue();
    }
  }
  return session.State();
}

} // namespace fuzziscl
