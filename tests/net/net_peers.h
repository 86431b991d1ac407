// Connections that record their notifications, a server that accepts every connection, and
// pumping the calling thread's events until a condition holds or a time limit passes.
#ifndef VTDIC_TESTS_NET_NET_PEERS_H
#define VTDIC_TESTS_NET_NET_PEERS_H

#include <vtdic/net.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/net_internals.h"
#include "pdu_builder.h"

// Pumps until done() holds; false when limit passed first.
inline bool PumpUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    VDicomNet::PumpEvents(10);
  }
  return true;
}

// Pumps for a while whatever happens.
inline void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end)
    VDicomNet::PumpEvents(5);
}

struct SendReport {
  int error;
  uint8_t type;
  uint32_t length;
};

struct CloseReport {
  int error;
  VDicomNet *connection;
};

// The port a connection is bound to (a server's: the one it listens on).
inline uint16_t LocalPort(const VDicomNet &net) {
  uint16_t port = 0;
  net.GetHostInfo(nullptr, &port);
  return port;
}

class Recorder : public VDicomNet {
public:
  explicit Recorder(uint32_t mode = kSecurePlain) : VDicomNet(nullptr, mode) {}

  void OnConnect(int error) override { connects.push_back(error); }
  void OnSecureLinkReady(int error) override { ready.push_back(error); }
  void OnAccept(int error) override { accepts.push_back(error); }
  void OnClose(int error, VDicomNet *connection) override {
    closes.push_back({error, connection});
    if (onClose)
      onClose(connection);
  }
  void OnSend(int error, uint8_t type, uint32_t length) override {
    sends.push_back({error, type, length});
  }
  void OnSendExt(_DICOMNETDEBUGINFOONSEND *report) override { extendedSends.push_back(*report); }
  void OnReceive(int error, uint8_t type, const uint8_t *bytes, uint32_t length) override {
    errors.push_back(error);
    if (!error)
      received.emplace_back(bytes, bytes + length);
    if (onReceive)
      onReceive(error, Bytes(bytes, bytes + (bytes ? length : 0)));
  }

  int Send(const Bytes &bytes) {
    return VDicomNetInternals::SendRaw(*this, bytes.data(), uint32_t(bytes.size()));
  }

  std::vector<int> connects, accepts, errors, ready;
  std::vector<CloseReport> closes;
  std::vector<SendReport> sends;
  std::vector<_DICOMNETDEBUGINFOONSEND> extendedSends;
  std::vector<Bytes> received;
  std::function<void(VDicomNet *)> onClose;
  std::function<void(int, const Bytes &)> onReceive;
};

// Accepts every waiting connection into a new Recorder it owns.
class Server : public Recorder {
public:
  explicit Server(uint32_t mode = kSecurePlain) : Recorder(mode), clientMode(mode) {}
  void OnAccept(int error) override {
    Recorder::OnAccept(error);
    auto client = std::make_unique<Recorder>(clientMode);
    if (onClientCreated)
      onClientCreated(*client);
    acceptResults.push_back(Accept(client.get()));
    (acceptResults.back() == 0 ? clients : refused).push_back(std::move(client));
  }
  uint16_t Port() const { return LocalPort(*this); }

  std::vector<std::unique_ptr<Recorder>> clients;
  std::vector<std::unique_ptr<Recorder>> refused; // the objects Accept failed for
  std::vector<int> acceptResults;
  std::function<void(Recorder &)> onClientCreated;
  uint32_t clientMode = kSecurePlain;
};

// A port that was free a moment ago, for a peer that cannot be told to let the kernel choose.
inline uint16_t FreePort() {
  Server probe;
  if (probe.Listen("127.0.0.1", 0, 1) != VTDIC_OK)
    return 0;
  return probe.Port();
}

// A PDU of the given type whose length field matches the body.
inline Bytes Pdu(uint8_t type, const Bytes &body) {
  return Cat({{type, 0}, U32(uint32_t(body.size())), body});
}

#endif
