// The N- services between our own requester and provider on 127.0.0.1: the provider keeps
// managed instances (N-CREATE, N-SET, N-GET, N-ACTION, N-DELETE) and reports an event to the
// requester (N-EVENT-REPORT), and each side checks the other's responses: statuses, the
// instance each names, and the attributes their data sets carry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "upper_peers.h"

namespace {

// Runs a requester and a provider of managed instances against each other in one process. The
// fixture connects and associates them; a test then sends a request, the provider looks the
// instance up in its map and answers from inside the notification, and the requester stores the
// answer as a Response to compare. A print action goes one step further: the provider sends an
// event report of its own, which the requester answers. Nothing moves unless events are pumped, so
// each send is followed by a wait on one side's records.
constexpr const char *kFilmSession = "1.2.840.10008.5.1.1.1";
// The provider's choice when a create request names no instance. It is fixed, so a second such
// request on the same connection would be refused as a duplicate.
constexpr const char *kCreatedInstance = "1.2.826.0.1.3680043.10.543.7.1";
constexpr const char *kGivenInstance = "1.2.826.0.1.3680043.10.543.7.2";
constexpr uint32_t kCopies = 0x20000010;
constexpr uint32_t kMedium = 0x20000030;
constexpr uint32_t kLabel = 0x20000050;
// The attributes that AttributesOf looks for. One that is used in a test but not listed here would
// be dropped without notice on both sides.
constexpr uint32_t kKnownTags[] = {kCopies, kMedium, kLabel};
constexpr uint16_t kPrintAction = 1;
constexpr uint16_t kPrintedEvent = 3;
// Statuses of the N- services.
constexpr uint16_t kSuccess = 0x0000;
constexpr uint16_t kNoSuchAttribute = 0x0105;
constexpr uint16_t kDuplicateInstance = 0x0111;
constexpr uint16_t kNoSuchInstance = 0x0112;
constexpr uint16_t kNoSuchAction = 0x0123;

using Attributes = std::map<uint32_t, std::string>;

// Reduces a data set to text values that can be compared and kept after the notification ends. No
// data set and one without known attributes both give an empty map, so an expected {} does not
// tell them apart.
Attributes AttributesOf(VDicomDS *data) {
  Attributes attributes;
  if (!data)
    return attributes;
  // Attributes that are absent or report no value are left out.
  for (uint32_t tag : kKnownTags)
    if (data->FindGetValue(nullptr, tag, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_CHAR) > 0)
      attributes[tag] = ValueText(*data, tag);
  return attributes;
}

// Makes a fresh data set from the map, whose order puts the tags in ascending order. An empty map
// still gives an initialised data set, which is not the same as sending none.
void Fill(VDicomDS &data, const Attributes &attributes) {
  data.InitDS(0xFFFF, 0x16);
  for (const auto &[tag, value] : attributes)
    data.FindSetValue(nullptr, tag, value.c_str(), uint32_t(value.size()), VTDIC_VALUE_CHAR);
}

// A response as the requester saw it.
struct Response {
  // Name of the notification that made the record, such as NSetResponse.
  std::string kind;
  // Message ID of the request being answered. For an NReportRequest, which answers nothing, it is
  // the report's own message ID.
  uint16_t respondedTo;
  std::string affectedClass, instance;
  // Stays 0 for an NReportRequest, since a request has no status.
  uint16_t status;
  uint16_t type; // event or action type, 0 for the others
  Attributes attributes;
};

// A provider of managed instances of one class, answering every N- request.
class Provider : public VDicomNet {
public:
  Provider() : VDicomNet(nullptr, kSecurePlain) {}

  // Without this answer the requester never becomes associated and the fixture's setup fails when
  // its wait runs out.
  void OnReceiveAssociateRequest(VDicomAssociate *request) override {
    VDicomAssociate answer(0);
    AcceptFirstSyntax(*request, answer, 1, 16384);
    SendAssociateAccept(&answer);
  }
  void OnReceiveReleaseRequest() override { SendReleaseResponse(); }

  void OnReceiveNCreateRequest(uint8_t id, uint16_t message, const char *affected,
                               const char *instance, VDicomDS *data) override {
    // A request without an instance arrives as an empty string, not as null, so the first
    // character decides who names the instance.
    const std::string uid = *instance ? instance : kCreatedInstance;
    // Checked before anything is stored, so a duplicate request leaves the attributes of the
    // existing instance as they were.
    if (instances.count(uid)) {
      SendNCreateResponse(id, message, affected, uid.c_str(), kDuplicateInstance, nullptr);
      return;
    }
    instances[uid] = AttributesOf(data);
    // Answers with what was stored. A request without a data set stores an empty map and is
    // answered with an empty data set.
    Reply(instances[uid], [&](VDicomDS *reply) {
      return SendNCreateResponse(id, message, affected, uid.c_str(), kSuccess, reply);
    });
  }
  void OnReceiveNSetRequest(uint8_t id, uint16_t message, const char *requested,
                            const char *instance, VDicomDS *data) override {
    // Uses find because operator[] would create the missing instance, and a set must not do that.
    auto found = instances.find(instance);
    if (found == instances.end()) {
      SendNSetResponse(id, message, requested, instance, kNoSuchInstance, nullptr);
      return;
    }
    // Merges instead of replacing: setting copies to 3 on an instance with copies 1 and medium
    // PAPER leaves PAPER in place.
    for (const auto &[tag, value] : AttributesOf(data))
      found->second[tag] = value;
    SendNSetResponse(id, message, requested, instance, kSuccess, nullptr);
  }
  void OnReceiveNGetRequest(uint8_t id, uint16_t message, const char *requested,
                            const char *instance, const uint32_t *list, uint32_t count) override {
    auto found = instances.find(instance);
    if (found == instances.end()) {
      SendNGetResponse(id, message, requested, instance, kNoSuchInstance, nullptr);
      return;
    }
    // An empty list asks for every attribute, so the choice starts as a full copy; otherwise it
    // starts empty and the loop adds what was asked for.
    Attributes chosen = count ? Attributes{} : found->second;
    uint16_t status = kSuccess;
    // A missing attribute changes the status but does not end the loop, so those found are still
    // returned with it. Asking an instance without attributes for the label gives 0x0105 and an
    // empty data set.
    for (uint32_t i = 0; i < count; ++i) {
      auto value = found->second.find(list[i]);
      if (value == found->second.end())
        status = kNoSuchAttribute;
      else
        chosen.insert(*value);
    }
    Reply(chosen, [&](VDicomDS *reply) {
      return SendNGetResponse(id, message, requested, instance, status, reply);
    });
  }
  void OnReceiveNActionRequest(uint8_t id, uint16_t message, const char *requested,
                               const char *instance, uint16_t action, VDicomDS *) override {
    // One branch serves both failures, and a missing instance takes precedence over an unknown
    // action. The action type is echoed in either case: action 9 on a known instance is answered
    // with 0x0123 and type 9.
    if (!instances.count(instance) || action != kPrintAction) {
      SendNActionResponse(id, message, requested, instance,
                          instances.count(instance) ? kNoSuchAction : kNoSuchInstance, action,
                          nullptr);
      return;
    }
    // The response must be sent before the report below, because the test expects the requester to
    // see them in that order.
    Reply({{kLabel, "QUEUED"}}, [&](VDicomDS *reply) {
      return SendNActionResponse(id, message, requested, instance, kSuccess, action, reply);
    });
    // The film is printed at once, and the requester hears of it.
    Reply({{kLabel, "PRINTED"}}, [&](VDicomDS *report) {
      // Sent on the context the action came in on, with the roles reversed: here the provider is
      // the one that asks. The counter is raised first, so the first report has ID 101.
      return SendNReportRequest(id, ++m_messageId, requested, instance, kPrintedEvent, report);
    });
  }
  void OnReceiveNDeleteRequest(uint8_t id, uint16_t message, const char *requested,
                               const char *instance) override {
    // erase returns how many entries it removed, 0 or 1, so one call both deletes the instance and
    // tells whether it existed.
    const bool known = instances.erase(instance) == 1;
    SendNDeleteResponse(id, message, requested, instance, known ? kSuccess : kNoSuchInstance);
  }
  void OnReceiveNReportResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, uint16_t event, VDicomDS *data) override {
    reportAnswers.push_back(
        {"NReportResponse", to, affected, instance, status, event, AttributesOf(data)});
  }

  // Keyed by instance UID. Each connection has a map of its own, which goes away with its
  // Provider.
  std::map<std::string, Attributes> instances;
  // The requester's answers to event reports; an entry here means that the whole exchange started
  // by a print action is complete.
  std::vector<Response> reportAnswers;
  // Results of the sends made through Reply; responses sent directly, without a data set, are not
  // recorded.
  std::vector<int> sendResults;

private:
  // The data set is a local that is gone when Reply returns, so the callable must pass it to a
  // send call at once and not keep the pointer.
  template <class Send> void Reply(const Attributes &attributes, Send send) {
    VDicomDS reply;
    Fill(reply, attributes);
    sendResults.push_back(send(&reply));
  }
  // Starts well above the IDs the tests use for requests, so that a report's ID cannot be mistaken
  // for one of theirs.
  uint16_t m_messageId = 100;
};

class ProviderServer : public VDicomNet {
public:
  ProviderServer() : VDicomNet(nullptr, kSecurePlain) {}
  // A client whose Accept fails is destroyed here and never enters the list, so clients holds
  // accepted connections only.
  void OnAccept(int) override {
    auto client = std::make_unique<Provider>();
    if (Accept(client.get()) == 0)
      clients.push_back(std::move(client));
  }
  // Held by pointer, so a Provider keeps its address when the list grows, and the fixture's raw
  // pointer to it stays valid.
  std::vector<std::unique_ptr<Provider>> clients;
};

// The requester: records every response and answers event reports.
class Requester : public VDicomNet {
public:
  Requester() : VDicomNet(nullptr, kSecurePlain) {}

  void OnReceiveNCreateResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, VDicomDS *data) override {
    Note("NCreateResponse", to, affected, instance, status, 0, data);
  }
  void OnReceiveNSetResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                             uint16_t status, VDicomDS *data) override {
    Note("NSetResponse", to, affected, instance, status, 0, data);
  }
  void OnReceiveNGetResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                             uint16_t status, VDicomDS *data) override {
    Note("NGetResponse", to, affected, instance, status, 0, data);
  }
  void OnReceiveNActionResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                                uint16_t status, uint16_t action, VDicomDS *data) override {
    Note("NActionResponse", to, affected, instance, status, action, data);
  }
  void OnReceiveNDeleteResponse(uint8_t, uint16_t to, const char *affected, const char *instance,
                                uint16_t status) override {
    Note("NDeleteResponse", to, affected, instance, status, 0, nullptr);
  }
  // Notes the report before answering it, so it is on record by the time the provider sees the
  // answer. The answer repeats the report's message ID, instance and event type, by which the
  // provider can match it.
  void OnReceiveNReportRequest(uint8_t id, uint16_t message, const char *affected,
                               const char *instance, uint16_t event, VDicomDS *data) override {
    Note("NReportRequest", message, affected, instance, 0, event, data);
    VDicomDS answer;
    Fill(answer, {{kLabel, "SEEN"}});
    SendNReportResponse(id, message, affected, instance, kSuccess, event, &answer);
  }

  // In order of arrival, responses and event reports together; tests index into it after clearing
  // it.
  std::vector<Response> responses;

private:
  // Common end of the notifications above: copies the strings and attributes so that the record
  // does not refer to the arguments.
  void Note(const char *kind, uint16_t to, const char *affected, const char *instance,
            uint16_t status, uint16_t type, VDicomDS *data) {
    responses.push_back({kind, to, affected, instance, status, type, AttributesOf(data)});
  }
};

// Gives each test its own server, connection and association, and so a provider that starts
// without instances.
class NServices : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
    // Port 0 lets the system choose a free one, which LocalPort then reads back for the connect
    // below.
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
    ASSERT_EQ(requester.Connect("127.0.0.1", 0, "127.0.0.1", LocalPort(server)), VTDIC_OK);
    // Waits for both ends: the connect may complete on one side before the server has accepted,
    // and clients[0] is used below.
    ASSERT_TRUE(PumpUntil([&] { return requester.IsConnected() && server.clients.size() == 1; }));
    VDicomAssociate request(1);
    request.SetCalled("PRINT-SCP");
    request.SetCalling("OUR-SCU");
    // Context 1 is the only one proposed, so the tests send their requests on it.
    request.AddPresentation(1, 0, kFilmSession);
    request.AddTransfer(1, "1.2.840.10008.1.2.1");
    ASSERT_EQ(requester.SendAssociateRequest(&request), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return requester.IsAssociated(); }));
    provider = server.clients[0].get();
  }

  // Sends one request and waits for its response (and, for a print, the event report).
  Response Exchange(const std::function<int()> &send, size_t expected = 1) {
    // Must come before the send; otherwise an earlier response would satisfy the wait at once and
    // be returned as the new one.
    requester.responses.clear();
    EXPECT_EQ(send(), VTDIC_OK);
    EXPECT_TRUE(PumpUntil([&] { return requester.responses.size() >= expected; }));
    // After a timeout this gives an empty Response, so the caller's comparisons fail without
    // reading past the end of the list.
    return requester.responses.empty() ? Response{} : requester.responses[0];
  }

  ProviderServer server;
  Requester requester;
  // Not owned: points at the server's first client once setup is done.
  Provider *provider = nullptr;
};

// The rows are one story and depend on their order: the set changes the instance made by the first
// row, the later gets see copies 3, and the second delete relies on the first. A new row needs a
// message ID of its own and must fit the state left by those before it.
TEST_F(NServices, ManagedInstanceFromCreationToDeletion) {
  VDicomDS data;
  Fill(data, {{kCopies, "1"}, {kMedium, "PAPER"}});
  const uint32_t copiesAndMedium[] = {kCopies, kMedium};
  // The given instance was created without attributes, so asking it for the label must fail.
  const uint32_t unknown[] = {kLabel};
  VDicomNet &r = requester;
  struct Case {
    const char *what;
    std::function<int()> send;
    Response expected;
  } cases[] = {
      {"created with an instance the provider chooses",
       [&] { return r.SendNCreateRequest(1, 1, kFilmSession, nullptr, &data); },
       {"NCreateResponse",
        1,
        kFilmSession,
        kCreatedInstance,
        kSuccess,
        0,
        {{kCopies, "1"}, {kMedium, "PAPER"}}}},
      {"created with the instance the requester gives",
       [&] { return r.SendNCreateRequest(1, 2, kFilmSession, kGivenInstance, nullptr); },
       {"NCreateResponse", 2, kFilmSession, kGivenInstance, kSuccess, 0, {}}},
      {"created twice",
       [&] { return r.SendNCreateRequest(1, 3, kFilmSession, kGivenInstance, &data); },
       {"NCreateResponse", 3, kFilmSession, kGivenInstance, kDuplicateInstance, 0, {}}},
      {"set",
       [&] {
         // Local to the lambda, so the data set lasts just as long as the send call.
         VDicomDS change;
         Fill(change, {{kCopies, "3"}});
         return r.SendNSetRequest(1, 4, kFilmSession, kCreatedInstance, &change);
       },
       {"NSetResponse", 4, kFilmSession, kCreatedInstance, kSuccess, 0, {}}},
      {"set on no instance",
       [&] { return r.SendNSetRequest(1, 5, kFilmSession, "1.2.3", &data); },
       {"NSetResponse", 5, kFilmSession, "1.2.3", kNoSuchInstance, 0, {}}},
      {"get of two attributes, one changed by the set",
       [&] { return r.SendNGetRequest(1, 6, kFilmSession, kCreatedInstance, copiesAndMedium, 2); },
       {"NGetResponse",
        6,
        kFilmSession,
        kCreatedInstance,
        kSuccess,
        0,
        {{kCopies, "3"}, {kMedium, "PAPER"}}}},
      {"get of every attribute",
       [&] { return r.SendNGetRequest(1, 7, kFilmSession, kCreatedInstance, nullptr, 0); },
       {"NGetResponse",
        7,
        kFilmSession,
        kCreatedInstance,
        kSuccess,
        0,
        {{kCopies, "3"}, {kMedium, "PAPER"}}}},
      {"get of an attribute the instance lacks",
       [&] { return r.SendNGetRequest(1, 8, kFilmSession, kGivenInstance, unknown, 1); },
       {"NGetResponse", 8, kFilmSession, kGivenInstance, kNoSuchAttribute, 0, {}}},
      {"unknown action",
       [&] { return r.SendNActionRequest(1, 9, kFilmSession, kCreatedInstance, 9, nullptr); },
       {"NActionResponse", 9, kFilmSession, kCreatedInstance, kNoSuchAction, 9, {}}},
      {"deleted",
       [&] { return r.SendNDeleteRequest(1, 10, kFilmSession, kGivenInstance); },
       {"NDeleteResponse", 10, kFilmSession, kGivenInstance, kSuccess, 0, {}}},
      {"deleted twice",
       [&] { return r.SendNDeleteRequest(1, 11, kFilmSession, kGivenInstance); },
       {"NDeleteResponse", 11, kFilmSession, kGivenInstance, kNoSuchInstance, 0, {}}},
      {"get after deletion",
       [&] { return r.SendNGetRequest(1, 12, kFilmSession, kGivenInstance, nullptr, 0); },
       {"NGetResponse", 12, kFilmSession, kGivenInstance, kNoSuchInstance, 0, {}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Response got = Exchange(c.send);
    // Compared field by field without stopping, so a failure shows which field is wrong and the
    // later rows still run.
    EXPECT_EQ(got.kind, c.expected.kind);
    EXPECT_EQ(got.respondedTo, c.expected.respondedTo);
    EXPECT_EQ(got.affectedClass, c.expected.affectedClass);
    EXPECT_EQ(got.instance, c.expected.instance);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.type, c.expected.type);
    EXPECT_EQ(got.attributes, c.expected.attributes);
  }
  // Of the two instances created, the given one was deleted. The count is taken before the next
  // line, whose operator[] would add an entry if the instance were missing.
  EXPECT_EQ(provider->instances.size(), 1u);
  EXPECT_EQ(provider->instances[kCreatedInstance][kCopies], "3");
  // Compares with a vector of the same length filled with VTDIC_OK, so each recorded send must
  // have succeeded however many there were.
  EXPECT_EQ(provider->sendResults, std::vector<int>(provider->sendResults.size(), VTDIC_OK));
}

TEST_F(NServices, ActionIsAnsweredAndReportedBack) {
  VDicomDS data;
  Fill(data, {{kCopies, "2"}});
  // The action needs an existing instance. Exchange also waits for the response, so clearing the
  // list on the next line cannot race with it.
  Exchange([&] { return requester.SendNCreateRequest(1, 1, kFilmSession, nullptr, &data); });
  requester.responses.clear();
  ASSERT_EQ(
      requester.SendNActionRequest(1, 2, kFilmSession, kCreatedInstance, kPrintAction, nullptr),
      VTDIC_OK);
  // Waits for the last step of the chain: action, response, report, answer. Once the answer is in,
  // the requester must already hold both of its records, so they can be checked without another
  // wait.
  ASSERT_TRUE(PumpUntil([&] { return provider->reportAnswers.size() == 1; }));
  ASSERT_EQ(requester.responses.size(), 2u);
  // The response comes first because the provider sends it before the report.
  const Response &action = requester.responses[0];
  EXPECT_EQ(action.kind, "NActionResponse");
  EXPECT_EQ(action.respondedTo, 2);
  EXPECT_EQ(action.status, kSuccess);
  EXPECT_EQ(action.type, kPrintAction);
  EXPECT_EQ(action.attributes, (Attributes{{kLabel, "QUEUED"}}));
  const Response &report = requester.responses[1];
  EXPECT_EQ(report.kind, "NReportRequest");
  EXPECT_EQ(report.respondedTo, 101); // the provider's own message ID
  EXPECT_EQ(report.affectedClass, kFilmSession);
  EXPECT_EQ(report.instance, kCreatedInstance);
  EXPECT_EQ(report.type, kPrintedEvent);
  EXPECT_EQ(report.attributes, (Attributes{{kLabel, "PRINTED"}}));
  const Response &answer = provider->reportAnswers[0];
  // The provider's own ID comes back in the answer, which shows that the requester replied to the
  // report and not to its own request 2.
  EXPECT_EQ(answer.respondedTo, 101);
  EXPECT_EQ(answer.affectedClass, kFilmSession);
  EXPECT_EQ(answer.instance, kCreatedInstance);
  EXPECT_EQ(answer.status, kSuccess);
  EXPECT_EQ(answer.type, kPrintedEvent);
  EXPECT_EQ(answer.attributes, (Attributes{{kLabel, "SEEN"}}));
}

} // namespace
