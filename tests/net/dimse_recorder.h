// A requester for the tests against peer programs: connects, proposes the contexts it is
// given, and keeps every DIMSE message that arrives (its command field, status, instance and
// a copy of its data set), so a test sends a request and reads the answers.
#ifndef VTDIC_TESTS_NET_DIMSE_RECORDER_H
#define VTDIC_TESTS_NET_DIMSE_RECORDER_H

#include <gtest/gtest.h>

#include <vtdic/associate.h>
#include <vtdic/dataset.h>
#include <vtdic/net.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net_peers.h"
#include "upper_peers.h"

struct ReceivedMessage {
  uint16_t commandField = 0;
  uint16_t status = 0;
  std::string instance;           // Affected SOP Instance UID
  std::unique_ptr<VDicomDS> data; // null when none came
};

class DimseRecorder : public Recorder {
public:
  void OnReceiveAssociateAccept(VDicomAssociate *) override { accepted = true; }
  void OnReceiveAssociateReject(uint8_t, uint8_t, uint8_t) override { rejected = true; }
  void OnReceiveReleaseResponse() override { released = true; }
  void OnReceiveData(uint8_t, VDicomDS *command, VDicomDS *data) override {
    ReceivedMessage message;
    command->FindGetValue(nullptr, 0x00000100, &message.commandField, 0, 1, VTDIC_VALUE_SHORT);
    command->FindGetValue(nullptr, 0x00000900, &message.status, 0, 1, VTDIC_VALUE_SHORT);
    message.instance = ValueText(*command, 0x00001000);
    if (data) {
      message.data = std::make_unique<VDicomDS>();
      message.data->CopyDS(nullptr, data, nullptr);
    }
    messages.push_back(std::move(message));
    if (onMessage)
      onMessage(messages.back());
  }

  // Connects to the peer (trying again while it starts) and associates with one context per
  // abstract syntax, identifiers 1, 3, 5 ..., proposing the transfer syntaxes in their order.
  bool Associate(uint16_t port, const char *called, const std::vector<const char *> &abstracts,
                 const std::vector<const char *> &transfers = {"1.2.840.10008.1.2.1",
                                                               "1.2.840.10008.1.2"}) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const size_t attempts = connects.size();
      if (Connect("127.0.0.1", 0, "127.0.0.1", port) != VTDIC_OK ||
          !PumpUntil([&] { return connects.size() > attempts; }))
        return false;
      if (connects.back() == 0)
        break;
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(50ms);
    }
    VDicomAssociate request(1);
    request.SetCalled(called);
    request.SetCalling("VTDIC");
    request.SetImplementClass(1, "1.2.826.0.1.3680043.10.543.1");
    request.SetMaxLength(1, 16384);
    uint8_t id = 1;
    for (const char *abstract : abstracts) {
      request.AddPresentation(id, 0, abstract);
      for (const char *transfer : transfers)
        request.AddTransfer(id, transfer);
      id += 2;
    }
    return SendAssociateRequest(&request) == VTDIC_OK &&
           PumpUntil([&] { return accepted || rejected; }) && accepted;
  }

  // Pumps until count messages have arrived in all.
  bool AwaitMessages(size_t count) {
    return PumpUntil([&] { return messages.size() >= count; }, std::chrono::seconds(20));
  }

  bool Release() {
    return SendReleaseRequest() == VTDIC_OK && PumpUntil([&] { return released; });
  }

  bool accepted = false, rejected = false, released = false;
  std::vector<ReceivedMessage> messages;
  std::function<void(const ReceivedMessage &)> onMessage;
};

#endif
