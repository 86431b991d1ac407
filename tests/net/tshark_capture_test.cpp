// Our PDUs on the wire as tshark's DICOM dissector reads them: a live capture on lo, filtered
// to the test's own port, of our requester and our acceptor exchanging A-ASSOCIATE-RQ, -AC
// and -RJ, P-DATA-TF of commands and of data sets cut into fragments (each way; explicit VR
// little and big endian and deflate), release and abort from either side. The capture must decode
// without a malformed packet or an expert warning, and hold every PDU type from the side that sends
// it.
#include <gtest/gtest.h>

#include <vtdic/uid.h>

#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "isolated_network.h"
#include "peer_process.h"
#include "temp_folder.h"
#include "upper_peers.h"

namespace {

using namespace std::chrono_literals;

// Runs a program to its end (at most a minute); its output, or empty when it failed.
std::string Output(const std::vector<std::string> &command, const TempFolder &folder) {
  PeerProcess program(command, folder.File("program.log"));
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!program.Finished() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  program.Stop();
  return program.Status() == 0 ? program.Output() : std::string();
}

// PDU types (dicom.pdu.type) by the port that sent them, and the PDV flags seen per port.
struct Seen {
  std::map<std::string, std::set<std::string>> types, flags;
};

Seen Decode(const TempFolder &folder, uint16_t port) {
  std::istringstream lines(
      Output({"tshark", "-r", folder.File("run.pcapng"), "-d",
              "tcp.port==" + std::to_string(port) + ",dicom", "-Y", "dicom", "-T", "fields", "-E",
              "separator=;", "-e", "tcp.srcport", "-e", "dicom.pdu.type", "-e", "dicom.pdv.flags"},
             folder));
  Seen seen;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string source, types, flags;
    std::getline(fields, source, ';');
    std::getline(fields, types, ';');
    std::getline(fields, flags, ';');
    const std::string side = source == std::to_string(port) ? "acceptor" : "requester";
    std::istringstream typeList(types), flagList(flags);
    for (std::string value; std::getline(typeList, value, ',');)
      seen.types[side].insert(value);
    for (std::string value; std::getline(flagList, value, ',');)
      seen.flags[side].insert(value);
  }
  return seen;
}

// The summaries of the "Warns" section of tshark's expert report about the DICOM protocol,
// with their counts. TCP's own warnings (a D-SACK or retransmission on a busy loopback) say
// nothing about our PDUs.
std::map<std::string, int> WarningsOf(const std::string &expert) {
  std::map<std::string, int> warnings;
  std::istringstream lines(expert);
  bool inWarnings = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Warns", 0) == 0 || line.rfind("Notes", 0) == 0 || line.rfind("Chats", 0) == 0 ||
        line.rfind("Errors", 0) == 0)
      inWarnings = line.rfind("Warns", 0) == 0;
    std::istringstream fields(line);
    int count = 0;
    std::string group, protocol, summary;
    if (inWarnings && fields >> count >> group >> protocol && protocol != "TCP" &&
        std::getline(fields >> std::ws, summary))
      warnings[summary] += count;
  }
  return warnings;
}

class TsharkCapture : public ::testing::Test {
protected:
  void SetUp() override {
    IsolateNetwork();
    ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 8), VTDIC_OK);
    port = server.Port();
    capture = std::make_unique<PeerProcess>(
        std::vector<std::string>{"tshark", "-i", "lo", "-f", "tcp port " + std::to_string(port),
                                 "-w", folder.File("run.pcapng"), "-a", "duration:120"},
        folder.File("capture.log"));
    ASSERT_TRUE(capture->Started());
    ASSERT_TRUE(
        PumpUntil([&] { return capture->Output().find("Capturing on") != std::string::npos; }, 20s))
        << capture->Output();
    PumpFor(2s); // dumpcap reports before its filter is in place, later on a busy machine
  }

  // A requester associated with the server through its answer function (none: the test
  // answers); the accepted connection.
  Peer *Open(Peer &client, bool answer) {
    if (answer)
      server.accept = [](const VDicomAssociate &request, VDicomAssociate &accept) {
        AcceptFirstSyntax(request, accept, 1, 16384);
      };
    else
      server.accept = nullptr;
    const size_t before = server.clients.size();
    EXPECT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
    EXPECT_TRUE(PumpUntil([&] { return client.IsConnected() && server.clients.size() > before; }));
    if (server.clients.size() == before)
      return nullptr;
    VDicomAssociate request(1);
    request.SetCalled("OUR-SCP");
    request.SetCalling("OUR-SCU");
    request.SetImplementClass(1, VTDIC_IMPLEMENTATION_CLASS_UID);
    request.SetMaxLength(1, 16384);
    request.AddPresentation(1, 0, kVerification);
    request.AddTransfer(1, "1.2.840.10008.1.2");
    request.AddPresentation(3, 0, kSecondaryCapture);
    request.AddTransfer(3, "1.2.840.10008.1.2.1");
    request.AddPresentation(5, 0, kSecondaryCapture);
    request.AddTransfer(5, "1.2.840.10008.1.2.2");
    request.AddPresentation(7, 0, kSecondaryCapture);
    request.AddTransfer(7, "1.2.840.10008.1.2.1.99");
    Peer *accepted = server.clients.back().get();
    EXPECT_EQ(client.SendAssociateRequest(&request), VTDIC_OK);
    EXPECT_TRUE(PumpUntil([&] { return accepted->requests == 1; }));
    return accepted;
  }

  TempFolder folder;
  PeerServer server;
  uint16_t port = 0;
  std::unique_ptr<PeerProcess> capture;
};

TEST_F(TsharkCapture, EveryPduDecodesCleanlyFromBothSides) {
  VDicomDS data;
  data.InitDS(0xFFFF, 0x16);
  data.FindSetValue(nullptr, kPatientName, "Doe^Jane", 8, VTDIC_VALUE_CHAR);
  const std::string bulk(40000, 'x'); // three fragments at 16 KiB
  data.SetBinaryValue(data.InsertElement(nullptr, 0, kBulk, 0x4F42, 0, 0), bulk.data(),
                      uint32_t(bulk.size()));
  {
    // Commands and data sets each way, then a release.
    Peer client;
    Peer *accepted = Open(client, true);
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(PumpUntil([&] { return client.IsAssociated(); }));
    ASSERT_EQ(client.SendCEchoRequest(1, 1, kVerification), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->log.size() == 1; }));
    ASSERT_EQ(accepted->SendCEchoResponse(1, 1, kVerification, 0), VTDIC_OK);
    ASSERT_EQ(client.SendCStoreRequest(3, 2, kSecondaryCapture, "1.2.3.4", 0, nullptr, 0, &data),
              VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->log.size() == 2; }));
    ASSERT_EQ(accepted->SendCStoreResponse(3, 2, kSecondaryCapture, "1.2.3.4", 0), VTDIC_OK);
    for (uint8_t context : {5, 7}) {
      const size_t before = accepted->log.size();
      ASSERT_EQ(
          client.SendCStoreRequest(context, 3, kSecondaryCapture, "1.2.3.4", 0, nullptr, 0, &data),
          VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return accepted->log.size() == before + 1; }));
    }
    ASSERT_EQ(accepted->SendNReportRequest(3, 9, kSecondaryCapture, "1.2.3.4", 1, &data), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.log.size() == 3; }));
    ASSERT_EQ(client.SendNReportResponse(3, 9, kSecondaryCapture, "1.2.3.4", 0, 1, nullptr),
              VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->log.size() == 5; }));
    ASSERT_EQ(client.SendReleaseRequest(), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.releaseResponses == 1; }));
  }
  {
    Peer client; // rejected
    Peer *accepted = Open(client, false);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(accepted->SendAssociateReject(1, 1, 7), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.rejects.size() == 1; }));
  }
  for (bool requesterAborts : {true, false}) {
    Peer client;
    Peer *accepted = Open(client, true);
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(PumpUntil([&] { return client.IsAssociated(); }));
    if (requesterAborts) {
      ASSERT_EQ(client.SendAbort(0, 0), VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return accepted->aborts.size() == 1; }));
    } else {
      ASSERT_EQ(accepted->SendAbort(2, 0), VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return client.aborts.size() == 1; }));
    }
  }
  PumpFor(1s); // the last segments reach the capture
  capture->Stop();

  const std::string expert =
      Output({"tshark", "-r", folder.File("run.pcapng"), "-d",
              "tcp.port==" + std::to_string(port) + ",dicom", "-q", "-z", "expert"},
             folder);
  ASSERT_FALSE(expert.empty());
  // The dissector marks every reject and abort as a warning of its own; anything else it
  // warns of, and any error or malformed packet, is a fault of ours.
  EXPECT_EQ(expert.find("Errors"), std::string::npos) << expert;
  EXPECT_EQ(expert.find("Malformed"), std::string::npos) << expert;
  EXPECT_EQ(WarningsOf(expert),
            (std::map<std::string, int>{{"Association aborted", 2}, {"Association rejected", 1}}))
      << expert;
  const Seen seen = Decode(folder, port);
  // 1 RQ, 2 AC, 3 RJ, 4 P-DATA-TF, 5 release RQ, 6 release RP, 7 abort.
  EXPECT_EQ(seen.types.at("requester"), (std::set<std::string>{"0x01", "0x04", "0x05", "0x07"}));
  EXPECT_EQ(seen.types.at("acceptor"),
            (std::set<std::string>{"0x02", "0x03", "0x04", "0x06", "0x07"}));
  // Commands (0x03) both ways; data set fragments, middle (0x00) and last (0x02), both ways.
  for (const char *side : {"requester", "acceptor"})
    EXPECT_EQ(seen.flags.at(side), (std::set<std::string>{"0x00", "0x02", "0x03"})) << side;
}

} // namespace
