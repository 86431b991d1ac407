// Our A-ASSOCIATE PDUs against independent peers: tshark's DICOM dissector decodes them without
// a malformed or expert report, dcmtk's echoscu associates with our server, and dcmtk's
// storescp accepts our requests. The PDUs after the association (a C-ECHO answer, the release)
// are framed by hand here.
#include <gtest/gtest.h>

#include <vtdic/associate.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "associate_fixtures.h"
#include "isolated_network.h"
#include "net/associate_wire.h"
#include "net_peers.h"
#include "peer_process.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

// What our server answers: each context accepted on implicit VR little endian when proposed,
// else refused with reason 4 (transfer syntaxes not supported).
void FillAccept(const VDicomAssociate &request, VDicomAssociate &accept) {
  // Reset comes first because a caller may pass an object that is already filled: the tshark test
  // uses one accept for two requests in turn.
  accept.Reset(0);
  accept.SetCalled(request.GetCalled());
  accept.SetCalling(request.GetCalling());
  accept.SetImplementClass(1, "1.2.826.0.1.3680043.10.543.1");
  for (unsigned int i = 0; i < request.GetPresentationCount(); ++i) {
    // The index i only walks the list. Every later call takes the context id read here, which ties
    // the answer to the proposal.
    const uint8_t id = request.GetPresentation(i);
    bool implicit = false;
    for (unsigned int t = 0; t < request.GetTransferCount(id); ++t)
      implicit |= std::string(request.GetTransfer(id, t)) == kImplicit;
    // A refused context is still listed, with result 4 and no transfer syntax, so the accept has
    // an entry for each proposed context.
    accept.AddPresentation(id, implicit ? 0 : 4, request.GetAbstract(id));
    if (implicit)
      accept.AddTransfer(id, kImplicit);
  }
}

// Hex listing in text2pcap's form; 'I' packets go from the requester to the acceptor.
void AppendPacket(std::ofstream &out, char direction, const Bytes &bytes) {
  // Each line starts with its offset, and the offset restarts at 000000 on every call, which is
  // how text2pcap knows that a new packet begins. A PDU of 20 bytes gives a line at 000000 with 16
  // bytes and one at 000010 with 4.
  for (size_t at = 0; at < bytes.size(); at += 16) {
    char line[24];
    std::snprintf(line, sizeof line, "%c %06x", direction, unsigned(at));
    out << line;
    for (size_t i = at; i < std::min(bytes.size(), at + 16); ++i) {
      std::snprintf(line, sizeof line, " %02x", bytes[i]);
      out << line;
    }
    out << "\n";
  }
}

// Two tshark reports on the same capture: the full decode (-V) and the expert summary (-z expert).
struct Dissection {
  std::string verbose;
  std::string expert;
};

Dissection Dissect(const TempFolder &folder, const Bytes &request, const Bytes &accept) {
  {
    // The inner block closes the stream, so the whole listing is on disk before text2pcap opens
    // it.
    std::ofstream hex(folder.File("pdus.hex"));
    AppendPacket(hex, 'I', request);
    AppendPacket(hex, 'O', accept);
  }
  // The PDUs are wrapped in made-up IPv4 and TCP headers. Port 11112 must match the tcp.port rule
  // given to tshark below, or the payload would not be decoded as DICOM.
  PeerProcess convert({"text2pcap", "-q", "-D", "-4", "127.0.0.1,127.0.0.2", "-T", "40000,11112",
                       folder.File("pdus.hex"), folder.File("pdus.pcap")},
                      folder.File("text2pcap.log"));
  // Status holds the exit code only after Finished has collected the process. If the program could
  // not be started, Finished is true at once and Status stays -1, so the check below fails.
  while (!convert.Finished())
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(convert.Status(), 0) << convert.Output();
  Dissection result;
  for (bool verbose : {true, false}) {
    std::vector<std::string> command = {"tshark", "-r", folder.File("pdus.pcap"), "-d",
                                        "tcp.port==11112,dicom"};
    if (verbose)
      command.push_back("-V");
    else
      command.insert(command.end(), {"-q", "-z", "expert"});
    // Both runs write to the same log, which is truncated at each start, so the output has to be
    // read before the next pass.
    PeerProcess tshark(command, folder.File("tshark.log"));
    while (!tshark.Finished())
      std::this_thread::sleep_for(5ms);
    EXPECT_EQ(tshark.Status(), 0) << tshark.Output();
    (verbose ? result.verbose : result.expert) = tshark.Output();
  }
  return result;
}

// Plain case-sensitive search, so "Error" also matches "Errors" and "Warn" matches "Warns". An
// empty report counts as no complaint; Dissect checks tshark's exit status separately.
bool Complains(const std::string &expert) {
  for (const char *word : {"Error", "Warning", "Malformed", "Warn"})
    if (expert.find(word) != std::string::npos)
      return true;
  return false;
}

TEST(Peers, TsharkDecodesOurRequestAndAcceptCleanly) {
  TempFolder folder;
  VDicomAssociate request, accept;
  FillRichRequest(request);
  FillAccept(request, accept);
  const Dissection rich = Dissect(folder, Encoded(request), Encoded(accept));
  EXPECT_FALSE(Complains(rich.expert)) << rich.expert;
  for (const char *expected : {"A-ASSOCIATE request", "A-ASSOCIATE accept", "STORESCP",
                               "1.2.826.0.1.3680043.9.7.1", "VTDIC_1_0", "CT Image Storage"})
    EXPECT_NE(rich.verbose.find(expected), std::string::npos) << expected;

  VDicomAssociate proposal;
  ASSERT_EQ(proposal.Default(), VTDIC_OK);
  proposal.SetCalled("ANY");
  FillAccept(proposal, accept);
  const Dissection full = Dissect(folder, Encoded(proposal), Encoded(accept));
  EXPECT_FALSE(Complains(full.expert)) << full.expert;

  // The check has teeth: an accept listing two transfer syntaxes in a context is reported.
  VDicomAssociate verification;
  verification.AddPresentation(1, 0, kVerification);
  verification.AddTransfer(1, kImplicit);
  // Built by hand to put two 0x40 items in one 0x21 context. The bytes 1, 0, 0, 0 are the context
  // id, a reserved byte, result 0 (accepted) and another reserved byte. The lengths nest: item
  // 0x51 holds 4 bytes and takes 8, so item 0x50 states a length of 8.
  const Bytes twoSyntaxes = AssociatePdu(
      2,
      Cat({Item(0x10, Text(kApplicationContextName)),
           Item(0x21,
                Cat({{1, 0, 0, 0}, Item(0x40, Text(kImplicit)), Item(0x40, Text(kExplicit))})),
           Item(0x50, Item(0x51, U32(16384)))}),
      "STORESCP", "VTDIC");
  EXPECT_TRUE(Complains(Dissect(folder, Encoded(verification), twoSyntaxes).expert));
}

// A C-ECHO-RSP command (implicit VR little endian) in one P-DATA-TF PDU.
Bytes EchoResponse(uint8_t context, uint16_t messageId) {
  // Command elements are little endian, unlike the PDU and PDV headers: group 0000, element
  // number, then a four-byte length whose upper half is zero here.
  auto element = [](uint16_t tag, const Bytes &value) {
    return Cat({{0, 0, uint8_t(tag), uint8_t(tag >> 8)},
                {uint8_t(value.size()), uint8_t(value.size() >> 8), 0, 0},
                value});
  };
  auto us = [](uint16_t value) { return Bytes{uint8_t(value), uint8_t(value >> 8)}; };
  // DICOM values have even length; the 17 characters of the Verification UID become 18 with this
  // zero byte.
  Bytes uid = Text(kVerification);
  uid.push_back(0);
  // Built before the group length element, whose value counts the bytes after it: 26 for the UID
  // element and 10 for each of the four others, 66 in all.
  const Bytes rest =
      Cat({element(0x0002, uid), element(0x0100, us(0x8030)), element(0x0120, us(messageId)),
           element(0x0800, us(0x0101)), element(0x0900, us(0))});
  const Bytes command =
      Cat({element(0x0000, {uint8_t(rest.size()), uint8_t(rest.size() >> 8), 0, 0}), rest});
  // The PDV length also covers the context id and the control byte, hence the 2: 78 command bytes
  // give 80. Control 0x03 marks a command and its last fragment.
  return Pdu(4, Cat({U32(uint32_t(command.size() + 2)), {context, 0x03}, command}));
}

// The Message ID (0000,0110) of the command in a P-DATA-TF PDU holding one command PDV.
uint16_t MessageId(const Bytes &pdu) {
  // The first element starts at 12, after the 6-byte PDU header, the 4-byte PDV length, the
  // context id and the control byte. Each pass advances by at least 8, so the loop ends even on
  // zero lengths.
  for (size_t at = 12; at + 8 <= pdu.size();) {
    const uint16_t element = uint16_t(pdu[at + 2] | pdu[at + 3] << 8);
    const uint32_t length = pdu[at + 4] | pdu[at + 5] << 8;
    if (element == 0x0110 && length == 2 && at + 10 <= pdu.size())
      return uint16_t(pdu[at + 8] | pdu[at + 9] << 8);
    at += 8 + length;
  }
  return 0;
}

// An acceptor of associations, verification and release, for echoscu.
void ServeEcho(Recorder &accepted) {
  accepted.onReceive = [&accepted](int error, const Bytes &pdu) {
    if (error || pdu.empty())
      return;
    if (pdu[0] == 1) {
      VDicomAssociate request, accept;
      // The last argument is null because a request answers no earlier PDU; the storescp test
      // passes its request there.
      if (VDicomAssociateWire::SetBinary(request, pdu.data(), uint32_t(pdu.size()), nullptr) != 0)
        return;
      FillAccept(request, accept);
      accepted.Send(Encoded(accept));
    } else if (pdu[0] == 4 && pdu.size() > 12) {
      // Byte 10 is the context id of the first PDV; the answer must go out on the same context.
      accepted.Send(EchoResponse(pdu[10], MessageId(pdu)));
    } else if (pdu[0] == 5) {
      accepted.Send(Pdu(6, {0, 0, 0, 0}));
    }
  };
}

struct EchoCase {
  const char *name;
  std::vector<std::string> options;
};

TEST(Peers, EchoscuAssociatesWithOurServer) {
  ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  // Context ids are the odd numbers from 1 to 255, so 128 contexts is the most one association can
  // propose.
  const EchoCase cases[] = {
      {"one context", {}},
      {"128 contexts of 38 syntaxes", {"-ppc", "128", "-pts", "38"}},
      {"small PDUs", {"-pdu", "4096"}},
  };
  TempFolder folder;
  for (const EchoCase &c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.onClientCreated = ServeEcho;
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
    std::vector<std::string> command = {"echoscu", "-v", "-aet", "ECHOSCU", "-aec", "OURSCP"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.insert(command.end(), {"127.0.0.1", std::to_string(server.Port())});
    PeerProcess echoscu(command, folder.File("echoscu.log"));
    ASSERT_TRUE(echoscu.Started());
    EXPECT_TRUE(PumpUntil([&] { return echoscu.Finished(); }, 20s));
    // Does nothing to a process that was already collected. After a timeout it ends echoscu and
    // leaves Status at -1, so the next check fails as well.
    echoscu.Stop();
    EXPECT_EQ(echoscu.Status(), 0) << echoscu.Output();
    const std::string log = echoscu.Output();
    EXPECT_NE(log.find("Association Accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("Received Echo Response (Success)"), std::string::npos) << log;
    EXPECT_NE(log.find("Releasing Association"), std::string::npos) << log;
    ASSERT_EQ(server.clients.size(), 1u);
    EXPECT_EQ(server.clients[0]->errors, (std::vector<int>{0, 0, 0}));
  }
}

TEST(Peers, StorescpAcceptsOurRequests) {
  IsolateNetwork(); // storescp listens on every address
  ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  TempFolder folder;
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  PeerProcess storescp({"storescp", "-aet", "STORESCP", "--ignore", std::to_string(port)},
                       folder.File("storescp.log"));
  ASSERT_TRUE(storescp.Started());

  VDicomAssociate rich, proposal;
  FillRichRequest(rich);
  ASSERT_EQ(proposal.Default(), VTDIC_OK);
  proposal.SetCalled("STORESCP");
  proposal.SetCalling("VTDIC");
  for (VDicomAssociate *request : {&rich, &proposal}) {
    Recorder client;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // storescp may still be starting: try again until it listens.
    for (;;) {
      // Counted before connecting, so that the wait below ends on the outcome of this try and not
      // on that of an earlier one.
      const size_t attempts = client.connects.size();
      ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return client.connects.size() > attempts; }));
      if (client.connects.back() == 0 || std::chrono::steady_clock::now() > deadline)
        break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(client.connects.back(), 0);
    ASSERT_EQ(client.Send(Encoded(*request)), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return !client.received.empty(); }));
    const Bytes &answer = client.received[0];
    // Type 2 is an accept; a rejection would be type 3.
    ASSERT_EQ(answer[0], 2) << storescp.Output();
    VDicomAssociate accept(0);
    ASSERT_EQ(
        VDicomAssociateWire::SetBinary(accept, answer.data(), uint32_t(answer.size()), request),
        VTDIC_OK);
    EXPECT_EQ(accept.GetPresentationCount(), request->GetPresentationCount());
    EXPECT_EQ(accept.GetResult(1), 0);
    EXPECT_EQ(accept.GetTransferCount(1), 1u);
    const uint8_t ct = request->FindAbstract(kCtStorage);
    EXPECT_EQ(accept.GetResult(ct), 0);
    ASSERT_EQ(accept.GetTransferCount(ct), 1u);

    ASSERT_EQ(client.Send(Pdu(5, {0, 0, 0, 0})), VTDIC_OK);
    // The accept is still the first entry, so the release response makes two.
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 2; }));
    EXPECT_EQ(client.received[1], Pdu(6, {0, 0, 0, 0}));
    client.Close();
  }
  // Must come before Stop, which clears the process id and would make Finished return true.
  EXPECT_FALSE(storescp.Finished()) << storescp.Output(); // still serving
  storescp.Stop();
}

} // namespace
