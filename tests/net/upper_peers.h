// Our own requester and acceptor for the upper layer and DIMSE tests: every notification
// recorded, the acceptor answering requests through a function, and a fixture that
// associates them on 127.0.0.1.
#ifndef VTDIC_TESTS_NET_UPPER_PEERS_H
#define VTDIC_TESTS_NET_UPPER_PEERS_H

#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <sstream>
#include <string>

#include "net_peers.h"

// Turns the notifications of the network layer into plain values a test can compare, and sets up
// the two ends that cause them. Peer counts association events, copies a message's values out of
// its data sets and writes DIMSE notifications to log as text. PeerServer creates a Peer for an
// incoming connection, hands it its own accept function and owns it in clients. UpperLayer joins
// such a server with a requesting Peer; its Associate() has to succeed before a test uses
// accepted. Tests send, wait with PumpUntil, and only then read the records.
constexpr const char *kVerification = "1.2.840.10008.1.1";
constexpr const char *kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
// Tags hold the group in the upper 16 bits and the element in the lower: this is (0010,0010).
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kBulk = 0x00420011; // Encapsulated Document: OB in every syntax

// Holds copies, not pointers, so a test can read it after the notification's data sets are out of
// reach. Without a data set the three strings stay empty, and hasData tells that from a data set
// with empty values.
struct Message {
  uint8_t identifier;
  uint16_t commandField;
  bool hasData;
  std::string patient;
  std::string pixels;
  std::string transfer;
};

// Asks for the length with a null buffer first, then fetches the value into a string of that size.
// The text ends at the first NUL, which drops the padding of a UID; with no NUL find() gives npos
// and the whole value is kept, as for the 8 characters of "Doe^Jane".
inline std::string ValueText(VDicomDS &set, uint32_t tag) {
  std::string text(set.FindGetValue(nullptr, tag, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_CHAR), '\0');
  set.FindGetValue(nullptr, tag, text.data(), 0, uint32_t(text.size()), VTDIC_VALUE_CHAR);
  return text.substr(0, text.find('\0'));
}

// Records the upper layer's notifications; the acceptor answers a request with what accept
// makes of it.
class Peer : public Recorder {
public:
  void OnReceiveAssociateRequest(VDicomAssociate *request) override {
    ++requests;
    // Without an answer function the request stays open, and the test must accept or reject it
    // itself.
    if (!accept)
      return;
    VDicomAssociate answer(0);
    accept(*request, answer);
    SendAssociateAccept(&answer);
  }
  void OnReceiveAssociateAccept(VDicomAssociate *) override { ++accepts_; }
  void OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason) override {
    rejects.push_back({result, source, reason});
  }
  void OnReceiveReleaseRequest() override {
    ++releaseRequests;
    // Answers at once, so a release completes without help from the test.
    SendReleaseResponse();
  }
  void OnReceiveReleaseResponse() override { ++releaseResponses; }
  void OnReceiveAbort(uint8_t source, uint8_t reason) override {
    aborts.push_back({source, reason});
  }
  void OnReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data) override {
    uint16_t field = 0;
    // (0000,0100) is the command field, read as a single 16-bit value.
    command->FindGetValue(nullptr, 0x00000100, &field, 0, 1, VTDIC_VALUE_SHORT);
    Message message{identifier, field, data != nullptr, {}, {}, {}};
    if (data) {
      message.patient = ValueText(*data, kPatientName);
      // Sized by a first call with a null buffer and filled by the second. Unlike the patient name
      // it isn't cut at a NUL, since zeros are ordinary bytes here.
      message.pixels.resize(
          data->FindGetValue(nullptr, kBulk, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_CHAR));
      data->FindGetValue(nullptr, kBulk, message.pixels.data(), 0, uint32_t(message.pixels.size()),
                         VTDIC_VALUE_CHAR);
      // (0002,0010) is the transfer syntax UID, which lets a test check the syntax the data set
      // was received in.
      message.transfer = ValueText(*data, 0x00020010);
    }
    // Has to come before the hook, which may delete this object and its messages. Nothing after
    // the hook may touch a member.
    messages.push_back(message);
    if (onMessage) {
      const auto hook = onMessage; // outlives this object when the hook deletes it
      hook(*this);
    }
  }

  // From here on the DIMSE notifications pass their arguments to Note in parameter order, so
  // changing that order changes the lines tests compare. A null originator appears as [NULL], a
  // data set as its patient name.
  void OnReceiveCStoreRequest(uint8_t id, uint16_t message, const char *affected,
                              const char *instance, uint16_t priority, const char *originator,
                              uint16_t originatorId, VDicomDS *data) override {
    Note("CStoreRequest", id, message, affected, instance, priority, originator, originatorId,
         data);
  }
  void OnReceiveCStoreResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                               uint16_t status) override {
    Note("CStoreResponse", id, to, affected, instance, status);
  }
  void OnReceiveCFindRequest(uint8_t id, uint16_t message, const char *affected, uint16_t priority,
                             VDicomDS *data) override {
    Note("CFindRequest", id, message, affected, priority, data);
  }
  // Pending and final responses differ here by status and data: a final one without a data set
  // ends in "no-data".
  void OnReceiveCFindResponse(uint8_t id, uint16_t to, const char *affected, uint16_t status,
                              VDicomDS *data) override {
    Note("CFindResponse", id, to, affected, status, data);
  }
  void OnReceiveCGetRequest(uint8_t id, uint16_t message, const char *affected, uint16_t priority,
                            VDicomDS *data) override {
    Note("CGetRequest", id, message, affected, priority, data);
  }
  // The four counters follow the status as bare numbers, so a line can only be read by their
  // order: remaining, completed, failed, warning.
  void OnReceiveCGetResponse(uint8_t id, uint16_t to, const char *affected, uint16_t status,
                             uint16_t remaining, uint16_t completed, uint16_t failed,
                             uint16_t warning, VDicomDS *data) override {
    Note("CGetResponse", id, to, affected, status, remaining, completed, failed, warning, data);
  }
  void OnReceiveCMoveRequest(uint8_t id, uint16_t message, const char *affected, uint16_t priority,
                             const char *destination, VDicomDS *data) override {
    Note("CMoveRequest", id, message, affected, priority, destination, data);
  }
  void OnReceiveCMoveResponse(uint8_t id, uint16_t to, const char *affected, uint16_t status,
                              uint16_t remaining, uint16_t completed, uint16_t failed,
                              uint16_t warning, VDicomDS *data) override {
    Note("CMoveResponse", id, to, affected, status, remaining, completed, failed, warning, data);
  }
  // A cancel names just the message it refers to: context 1 and message 7 give "CCancelRequest 1
  // 7".
  void OnReceiveCCancelRequest(uint8_t id, uint16_t to) override { Note("CCancelRequest", id, to); }
  void OnReceiveCEchoRequest(uint8_t id, uint16_t message, const char *affected) override {
    Note("CEchoRequest", id, message, affected);
  }
  void OnReceiveCEchoResponse(uint8_t id, uint16_t to, const char *affected,
                              uint16_t status) override {
    Note("CEchoResponse", id, to, affected, status);
  }
  void OnReceiveNReportRequest(uint8_t id, uint16_t message, const char *affected,
                               const char *instance, uint16_t event, VDicomDS *data) override {
    Note("NReportRequest", id, message, affected, instance, event, data);
  }
  // Status comes before the event here, while the request has the event right after the instance.
  void OnReceiveNReportResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, uint16_t event, VDicomDS *data) override {
    Note("NReportResponse", id, to, affected, instance, status, event, data);
  }
  void OnReceiveNGetRequest(uint8_t id, uint16_t message, const char *requested,
                            const char *instance, const uint32_t *attributes,
                            uint32_t count) override {
    // Joins the tags in hex without leading zeros: 0x00100010 and 0x00080018 give "100010/80018".
    // std::hex sticks to this stream alone, so the count in the log line stays decimal. With a
    // count of 0 the array isn't read and the list shows as [].
    std::ostringstream list;
    for (uint32_t i = 0; i < count; ++i)
      list << std::hex << attributes[i] << (i + 1 < count ? "/" : "");
    // Show has no overload for std::string, hence c_str(); the temporary string lives until Note
    // returns.
    Note("NGetRequest", id, message, requested, instance, list.str().c_str(), count);
  }
  void OnReceiveNGetResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                             uint16_t status, VDicomDS *data) override {
    Note("NGetResponse", id, to, affected, instance, status, data);
  }
  void OnReceiveNSetRequest(uint8_t id, uint16_t message, const char *requested,
                            const char *instance, VDicomDS *data) override {
    Note("NSetRequest", id, message, requested, instance, data);
  }
  void OnReceiveNSetResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                             uint16_t status, VDicomDS *data) override {
    Note("NSetResponse", id, to, affected, instance, status, data);
  }
  void OnReceiveNActionRequest(uint8_t id, uint16_t message, const char *requested,
                               const char *instance, uint16_t action, VDicomDS *data) override {
    Note("NActionRequest", id, message, requested, instance, action, data);
  }
  void OnReceiveNActionResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, uint16_t action, VDicomDS *data) override {
    Note("NActionResponse", id, to, affected, instance, status, action, data);
  }
  void OnReceiveNCreateRequest(uint8_t id, uint16_t message, const char *affected,
                               const char *instance, VDicomDS *data) override {
    Note("NCreateRequest", id, message, affected, instance, data);
  }
  void OnReceiveNCreateResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, VDicomDS *data) override {
    Note("NCreateResponse", id, to, affected, instance, status, data);
  }
  void OnReceiveNDeleteRequest(uint8_t id, uint16_t message, const char *requested,
                               const char *instance) override {
    Note("NDeleteRequest", id, message, requested, instance);
  }
  void OnReceiveNDeleteResponse(uint8_t id, uint16_t to, const char *affected, const char *instance,
                                uint16_t status) override {
    Note("NDeleteResponse", id, to, affected, instance, status);
  }
  // The command set is left out of the line; just the context and the data set are noted.
  void OnReceiveUnknown(uint8_t id, VDicomDS *, VDicomDS *data) override {
    Note("Unknown", id, data);
  }

  // Empty means that the test answers requests itself. A server's function is copied into a peer
  // on accept, so a later change doesn't reach peers already connected.
  std::function<void(const VDicomAssociate &, VDicomAssociate &)> accept;
  std::function<void(Peer &)> onMessage; // after a message is recorded; may close or delete
  int requests = 0, accepts_ = 0, releaseRequests = 0, releaseResponses = 0;
  // A reject is stored as result, source, reason; an abort as source, reason.
  std::vector<std::vector<uint8_t>> rejects, aborts;
  std::vector<Message> messages;
  std::vector<std::string> log; // DIMSE notifications, one line each

private:
  // A uint8_t would be streamed as a character; the cast prints context 1 as "1".
  static void Show(std::ostream &out, uint8_t value) { out << unsigned(value); }
  static void Show(std::ostream &out, uint16_t value) { out << value; }
  static void Show(std::ostream &out, uint32_t value) { out << value; }
  // Streaming a null char pointer is undefined, so it is replaced by a word. The brackets keep an
  // empty string, [], apart from a null one, [NULL].
  static void Show(std::ostream &out, const char *text) {
    out << '[' << (text ? text : "NULL") << ']';
  }
  // Shows the patient name only, so two data sets that differ elsewhere give the same text.
  static void Show(std::ostream &out, VDicomDS *data) {
    out << (data ? "[" + ValueText(*data, kPatientName) + "]" : std::string("no-data"));
  }
  // The fold over the comma operator runs left to right and puts a space before each value.
  // Arguments need the exact type of a Show overload: a plain int would be ambiguous between the
  // unsigned ones.
  template <class... Values> void Note(const char *name, const Values &...values) {
    std::ostringstream line;
    line << name;
    ((line << ' ', Show(line, values)), ...);
    log.push_back(line.str());
  }
};

class PeerServer : public Peer {
public:
  void OnAccept(int) override {
    auto client = std::make_unique<Peer>();
    // Set before Accept() ties the peer to its connection, so that the function is in place when
    // the first request arrives.
    client->accept = accept;
    // On a result other than 0 the unique_ptr still owns the new peer and destroys it here, so
    // clients holds accepted connections only.
    if (Accept(client.get()) == 0)
      clients.push_back(std::move(client));
  }
  // Tests listen on port 0 and let the system choose, so this is how they learn where to connect.
  uint16_t Port() const { return LocalPort(*this); }
  // Owns the peers: clearing it destroys them and leaves raw pointers to them, such as
  // UpperLayer's accepted, dangling.
  std::vector<std::unique_ptr<Peer>> clients;
};

// Accepts every proposed context with the first transfer syntax offered.
inline void AcceptFirstSyntax(const VDicomAssociate &request, VDicomAssociate &answer,
                              unsigned int maxPresent, uint32_t maxLength) {
  // A length of 0 becomes 16384; to announce no maximum a caller passes 0 for maxPresent.
  answer.SetMaxLength(maxPresent, maxLength ? maxLength : 16384);
  for (unsigned int i = 0; i < request.GetPresentationCount(); ++i) {
    // The loop runs over positions, but the other calls want the context id: with contexts 1 and
    // 3, position 1 gives id 3.
    const uint8_t id = request.GetPresentation(i);
    answer.AddPresentation(id, 0, request.GetAbstract(id));
    answer.AddTransfer(id, request.GetTransfer(id, 0));
  }
}

class UpperLayer : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK); }

  // Connects, proposes a verification context (1) and one secondary capture context (3) in
  // the given syntax, and waits for the acceptor's answer.
  void Associate(const char *transfer = "1.2.840.10008.1.2", unsigned int maxPresent = 1,
                 uint32_t maxLength = 16384) {
    // Captures by value, because the function is called while pumping and stays in server after
    // Associate() has returned. It must be set before a connection is accepted, as OnAccept copies
    // it.
    server.accept = [=](const VDicomAssociate &request, VDicomAssociate &answer) {
      AcceptFirstSyntax(request, answer, maxPresent, maxLength);
    };
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
    ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
    // Waits for both ends, since the connection may be up on one before the other has seen it.
    // Exactly one peer is expected, so a repeated call needs clients emptied first.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.clients.size() == 1; }));
    VDicomAssociate request(1);
    request.SetCalled("STORE-SCP");
    request.SetCalling("OUR-SCU");
    request.AddPresentation(1, 0, kVerification);
    request.AddTransfer(1, "1.2.840.10008.1.2");
    request.AddPresentation(3, 0, kSecondaryCapture);
    request.AddTransfer(3, transfer);
    ASSERT_EQ(client.SendAssociateRequest(&request), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.IsAssociated(); }));
    // Reached only if the steps above passed: a failed ASSERT leaves this function but not the
    // calling test, and accepted then keeps its old value, nullptr on the first call.
    accepted = server.clients[0].get();
  }

  PeerServer server;
  Peer client;
  Peer *accepted = nullptr;
};

#endif
