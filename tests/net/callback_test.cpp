// The callback table through the flat functions: a plain connection object with callbacks
// instead of overrides runs an association, a C-ECHO and a release against our acceptor.
#include <gtest/gtest.h>

#include <vtdic/flat.h>

#include "upper_peers.h"

namespace {

// The table's lambdas capture nothing, so whatever they record must travel through the user
// pointer to one of these, a local of the test.
struct Seen {
  VDicomNet *net = nullptr;
  int connects = 0, accepts = 0, releases = 0;
  std::vector<std::string> echoes;
};

// The cast holds because the test stores the address of a Seen in userData. That object must live
// as long as the callbacks can run, here until V_DicomFreeNet.
Seen &Of(void *user) { return *static_cast<Seen *>(user); }

TEST_F(UpperLayer, CallbackTableServesAConnectionWithoutOverrides) {
  server.accept = [](const VDicomAssociate &request, VDicomAssociate &answer) {
    AcceptFirstSyntax(request, answer, 1, 16384);
  };
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
  VDicomNet *net = V_DicomCreateNet(nullptr, kSecurePlain);
  ASSERT_NE(net, nullptr);
  Seen seen;
  // Value-initialised, so the entries the test does not assign are null instead of garbage.
  _DICOMNETCALLBACK table = {};
  table.OnConnect = [](VDicomNet *n, int error, void *user) {
    Of(user).net = n;
    // Adds one only for a connect without error, so a failed attempt leaves the count at 0 and the
    // wait below times out.
    Of(user).connects += error == 0;
  };
  table.OnReceiveAssociateAccept = [](VDicomNet *, VDicomAssociate *accept, void *user) {
    Of(user).accepts += accept && accept->GetResult(1) == 0;
  };
  table.OnReceiveCEchoResponse = [](VDicomNet *, uint8_t id, uint16_t to, const char *affected,
                                    uint16_t status, void *user) {
    Of(user).echoes.push_back(std::to_string(id) + " " + std::to_string(to) + " " + affected + " " +
                              std::to_string(status));
  };
  table.OnReceiveReleaseResponse = [](VDicomNet *, void *user) { ++Of(user).releases; };
  table.userData = &seen;
  V_DicomSetCallback(net, &table);
  V_DicomSetCallback(net, nullptr); // ignored: the table stays

  ASSERT_EQ(V_DicomConnect(net, nullptr, 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return seen.connects == 1; }));
  EXPECT_EQ(seen.net, net);
  VDicomAssociate *request = V_DicomCreateAssociate(1);
  V_DicomAddPresentation(request, 1, 0, kVerification);
  V_DicomAddTransfer(request, 1, "1.2.840.10008.1.2");
  ASSERT_EQ(V_DicomSendAssociateRequest(net, request), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return seen.accepts == 1; }));
  EXPECT_NE(V_DicomGetAssociate(net), nullptr);
  ASSERT_EQ(V_DicomSendCEchoRequest(net, 1, 42, kVerification), VTDIC_OK);
  // The acceptor's log filling up shows that the request has arrived. The answer is then sent by
  // hand, repeating context 1 and message 42 from the request.
  ASSERT_TRUE(
      PumpUntil([&] { return server.clients.size() == 1 && !server.clients[0]->log.empty(); }));
  ASSERT_EQ(server.clients[0]->SendCEchoResponse(1, 42, kVerification, 0), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !seen.echoes.empty(); }));
  // Context identifier, message identifier, affected class and status, joined by spaces in the
  // order the callback received them.
  EXPECT_EQ(seen.echoes, std::vector<std::string>{"1 42 1.2.840.10008.1.1 0"});
  ASSERT_EQ(V_DicomSendReleaseRequest(net), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return seen.releases == 1; }));
  EXPECT_EQ(V_DicomGetAssociate(net), nullptr);
  // The request is still the test's to free after it was sent.
  V_DicomFreeAssociate(request);
  V_DicomFreeNet(net);
}

} // namespace
