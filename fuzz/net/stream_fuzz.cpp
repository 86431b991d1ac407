#include "stream_fuzz.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <vtdic/associate.h>
#include <vtdic/dataset.h>
#include <vtdic/net.h>

#include "dataset/storage/byte_order.h"
#include "net/net_internals.h"
#include "platform/tcp_socket.h"

namespace fuzznet {
namespace {

constexpr uint32_t kTransferSyntaxTag = 0x00020010;
constexpr uint8_t kPduAssociateAccept = 0x02;
constexpr uint8_t kPduAssociateReject = 0x03;

// The request of the requesting side, made once: verification and storage classes on
// contexts 1, 3 ... 15, each with the uncompressed syntaxes and deflate, so an accept naming
// any of those contexts reads against it (the library's full default proposal would cost
// milliseconds per input).
VDicomAssociate &Proposal() {
  static VDicomAssociate proposal = [] {
    static const char *const kClasses[] = {
        "1.2.840.10008.1.1",         "1.2.840.10008.5.1.4.1.1.2",  "1.2.840.10008.5.1.4.1.1.4",
        "1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.5.1.4.1.1.1",  "1.2.840.10008.5.1.4.1.1.6.1",
        "1.2.840.10008.5.1.4.31",    "1.2.840.10008.5.1.4.1.2.2.1"};
    static const char *const kSyntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1",
                                            "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99"};
    VDicomAssociate request(1);
    request.SetCalled("ANY-SCP");
    request.SetCalling("VTDIC");
    request.SetMaxLength(1, 16384);
    uint8_t id = 1;
    for (const char *abstract : kClasses) {
      request.AddPresentation(id, 0, abstract);
      for (const char *syntax : kSyntaxes)
        request.AddTransfer(id, syntax);
      id += 2;
    }
    return request;
  }();
  return proposal;
}

class StreamPeer : public VDicomNet {
public:
  StreamPeer() : VDicomNet(nullptr, kSecurePlain) {}

  void OnClose(int, VDicomNet *) override { closed = true; }
  void OnReceive(int error, uint8_t type, const uint8_t *bytes, uint32_t length) override {
    if (error) {
      ++outcome.failures;
      return;
    }
    // A PDU handed on whole is exactly what its header announces.
    if (!bytes || length < 6 || bytes[0] != type || vtdic::Get32(bytes + 2, false) + 6 != length)
      std::abort();
    ++outcome.pdus;
  }
  void OnReceiveAssociateRequest(VDicomAssociate *request) override {
    VDicomAssociate accept(0);
    accept.SetMaxLength(1, 16384);
    for (unsigned int i = 0; i < request->GetPresentationCount(); ++i) {
      const uint8_t id = request->GetPresentation(i);
      const char *transfer = request->GetTransfer(id, 0);
      accept.AddPresentation(id, transfer ? 0 : 4, request->GetAbstract(id));
      if (transfer)
        accept.AddTransfer(id, transfer);
    }
    SendAssociateAccept(&accept);
  }
  void OnReceiveReleaseRequest() override { SendReleaseResponse(); }
  void OnReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data) override {
    if (!command)
      std::abort();
    ++outcome.messages;
    if (!data)
      return;
    // A data set carries the syntax of its context, which it was loaded in.
    const VDicomAssociate *accept = GetAssociate();
    const char *transfer = accept ? accept->GetTransfer(identifier, 0) : nullptr;
    char stored[65] = {};
    data->FindGetValue(nullptr, kTransferSyntaxTag, stored, 0, sizeof stored - 1, VTDIC_VALUE_CHAR);
    if (transfer && std::string(stored).substr(0, std::strlen(transfer)) != transfer)
      std::abort();
  }

  bool closed = false;
  StreamOutcome outcome;
};

// Reads and drops whatever the connection sent back.
void Drain(int fd) {
  uint8_t scratch[4096];
  while (vtdic::platform::ReceiveSome(fd, scratch, sizeof scratch) > 0) {
  }
}

} // namespace

StreamOutcome feedStream(const uint8_t *data, size_t size) {
  static const int started = VDicomNet::StartUp();
  if (started)
    std::abort();
  int ours = -1, theirs = -1;
  if (vtdic::platform::CreateSocketPair(&ours, &theirs) != 0)
    return {};
  const bool requesting =
      size && (data[0] == kPduAssociateAccept || data[0] == kPduAssociateReject);
  StreamPeer net;
  if (VDicomNetInternals::Adopt(net, ours, !requesting) != 0) {
    close(ours);
    close(theirs);
    return {};
  }
  if (requesting && net.SendAssociateRequest(&Proposal()) != 0)
    std::abort();
  // Every PDU has a 6-byte header and takes a few events: rounds beyond this are a stall.
  const size_t rounds = 64 + size;
  size_t written = 0;
  bool shut = false;
  for (size_t round = 0; round < rounds && !net.closed; ++round) {
    if (written < size) {
      const int64_t sent = vtdic::platform::SendSome(theirs, data + written, size - written);
      if (sent > 0)
        written += static_cast<size_t>(sent);
    }
    if (written == size && !shut)
      shut = shutdown(theirs, SHUT_WR) == 0;
    VDicomNet::PumpEvents(0);
    Drain(theirs);
  }
  close(theirs);
  if (!net.closed)
    std::abort();
  return net.outcome;
}

} // namespace fuzznet
