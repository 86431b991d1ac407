// C-FIND and C-CANCEL through the library against dcmtk's worklist SCP (wlmscpfs) over a
// folder of worklist files the test makes with dump2dcm: in each transfer syntax the peer
// takes (deflate included), each query's matches arrive as pending responses with their
// identifiers, then the final status; a C-CANCEL sent after the first match ends the query
// with the cancel status.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "dimse_recorder.h"
#include "isolated_network.h"
#include "peer_process.h"
#include "temp_folder.h"

namespace {

// Runs queries over a live association to a worklist server process and checks what comes back.
// Start writes one file per entry, launches the server on them and associates; a test then fills a
// query, sends it and pumps until the newest message in scu.messages carries a final status.
// Matches reads patient IDs out of that same shared list, so a test that sends several queries
// clears it before each one.
constexpr const char *kWorklistFind = "1.2.840.10008.5.1.4.31";
constexpr uint16_t kIsolatedPort = 21114;
constexpr uint16_t kPending = 0xFF00;
constexpr uint16_t kPendingWarning = 0xFF01;
constexpr uint16_t kCancelled = 0xFE00;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kStepSequence = 0x00400100;
constexpr uint32_t kModality = 0x00080060;

struct Entry {
  const char *id, *name, *modality;
};
// The expected sets in the tests follow from this table: three names begin with Doe, two steps are
// CT, two are MR and one is US, so each key alone selects a different subset.
constexpr Entry kEntries[] = {{"PID1", "Doe^Jane", "CT"},
                              {"PID2", "Doe^John", "MR"},
                              {"PID3", "Roe^Richard", "CT"},
                              {"PID4", "Poe^Edgar", "MR"},
                              {"PID5", "Doe^Baby", "US"}};

// A worklist file through dump2dcm; false when it failed.
bool MakeWorklistFile(const TempFolder &folder, const Entry &entry, int index) {
  // The ID names both the dump and the worklist file, so two entries with the same ID would
  // overwrite each other.
  const std::string dump = folder.File(std::string(entry.id) + ".dump");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // dump2dcm opens the file.
  std::ofstream(dump) << "(0008,0050) SH [ACC" << index << "]\n"
                      << "(0010,0010) PN [" << entry.name << "]\n"
                      << "(0010,0020) LO [" << entry.id << "]\n"
                      << "(0020,000d) UI [1.2.826.0.1.3680043.10.543.9." << index << "]\n"
                      << "(0032,1060) LO [Procedure " << index << "]\n"
                      << "(0040,0100) SQ (Sequence with undefined length)\n"
                      << "(fffe,e000) na (Item with undefined length)\n"
                      << "(0008,0060) CS [" << entry.modality << "]\n"
                      << "(0040,0001) AE [SCANNER" << index << "]\n"
                      << "(0040,0002) DA [20261225]\n(0040,0003) TM [0900]\n"
                      << "(0040,0007) LO [Step " << index << "]\n"
                      << "(0040,0009) SH [SPS" << index << "]\n"
                      << "(fffe,e00d) na (ItemDelimitationItem)\n"
                      << "(fffe,e0dd) na (SequenceDelimitationItem)\n"
                      << "(0040,1001) SH [RP" << index << "]\n";
  // The target folder must exist before this runs; Start creates it first.
  PeerProcess make({"dump2dcm", "-q", "+te", dump, folder.File("wl/WLMSCP/") + entry.id + ".wl"},
                   folder.File("dump2dcm.log"));
  // Status is read only once the process has ended.
  while (!make.Finished())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return make.Status() == 0;
}

// The query keys: the patient's name and ID, and the modality of the scheduled step.
void FillQuery(VDicomDS &query, const char *id, const char *name, const char *modality) {
  query.InitDS(0xFFFF, 0x16);
  // Name and ID are inserted even for a case that does not filter on them, because a C-FIND match
  // returns the attributes the query asks for and the tests read both back.
  query.SetConvertValue(query.InsertElement(nullptr, 0, kPatientName, 0, 0, 0), name, 1);
  query.SetConvertValue(query.InsertElement(nullptr, 0, kPatientId, 0, 0, 0), id, 1);
  // Modality is matched inside the scheduled step, so the sequence and its item must exist before
  // the key can be inserted under the item. MakeWorklistFile nests the value the same way.
  _DICOMELEMENT *sequence = query.InsertElement(nullptr, 0, kStepSequence, 0, 1, 0);
  _DICOMELEMENT *item = query.InsertElement(sequence, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
  query.SetConvertValue(query.InsertElement(item, 1, kModality, 0, 0, 0), modality, 1);
}

class WorklistPeer : public ::testing::Test {
protected:
  // A failed assertion in here returns from Start only, not from the test that called it.
  void Start(const std::vector<std::string> &options,
             const std::vector<const char *> &transfers = {"1.2.840.10008.1.2.1",
                                                           "1.2.840.10008.1.2"}) {
    ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
    // An isolated network allows a fixed port; otherwise a port has to be found, and 0 counts as
    // none found.
    const uint16_t port = IsolateNetwork() ? kIsolatedPort : FreePort();
    ASSERT_NE(port, 0);
    std::filesystem::create_directories(folder.File("wl/WLMSCP"));
    // wlmscpfs wants a file of this name in the folder of the called AE title, which is why the
    // folder and the title given to Associate are both WLMSCP.
    std::ofstream(folder.File("wl/WLMSCP/lockfile"));
    int index = 1;
    // The index keeps the generated values apart: PID3 gets ACC3, SPS3 and a UID ending in 3.
    for (const Entry &entry : kEntries)
      ASSERT_TRUE(MakeWorklistFile(folder, entry, index++));
    std::vector<std::string> command = {"wlmscpfs", "-v", "-dfp", folder.File("wl")};
    command.insert(command.end(), options.begin(), options.end());
    // The port is a positional argument and comes after the options.
    command.push_back(std::to_string(port));
    peer = std::make_unique<PeerProcess>(command, folder.File("wlmscpfs.log"));
    ASSERT_TRUE(peer->Started());
    ASSERT_TRUE(scu.Associate(port, "WLMSCP", {kWorklistFind}, transfers)) << peer->Output();
  }
  // The release needs a peer that still answers, so the peer is stopped last. It is null when
  // Start failed before launching it.
  void TearDown() override {
    if (scu.IsAssociated()) {
      EXPECT_TRUE(scu.Release());
    }
    scu.Close();
    if (peer)
      peer->Stop();
  }

  // Patient IDs of the pending responses, and whether the last response was final.
  std::set<std::string> Matches() const {
    std::set<std::string> ids;
    for (const ReceivedMessage &message : scu.messages)
      if ((message.status == kPending || message.status == kPendingWarning) && message.data)
        ids.insert(ValueText(*message.data, kPatientId));
    return ids;
  }

  // Members are destroyed in reverse order, so the recorder and the peer go before the folder the
  // peer reads from.
  TempFolder folder;
  std::unique_ptr<PeerProcess> peer;
  DimseRecorder scu;
};

// The syntax the peer is told to prefer, and the one our proposal then travels in.
struct Syntax {
  const char *name;
  const char *option;
  const char *transfer;
};

class WorklistSyntax : public WorklistPeer, public ::testing::WithParamInterface<Syntax> {};

INSTANTIATE_TEST_SUITE_P(Syntaxes, WorklistSyntax,
                         ::testing::Values(Syntax{"explicit", "+xe", "1.2.840.10008.1.2.1"},
                                           Syntax{"big_endian", "+xb", "1.2.840.10008.1.2.2"},
                                           Syntax{"deflate", "+xd", "1.2.840.10008.1.2.1.99"},
                                           Syntax{"implicit", "+xi", "1.2.840.10008.1.2"}),
                         [](const ::testing::TestParamInfo<Syntax> &info) {
                           // The name becomes part of the test name, where gtest takes only
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_P(WorklistSyntax, QueriesFindTheirMatches) {
  // Every syntax proposed; the peer picks the one it is told to prefer.
  Start({GetParam().option}, {"1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.2",
                              "1.2.840.10008.1.2.1", "1.2.840.10008.1.2"});
  ASSERT_NE(scu.GetAssociate(), nullptr);
  // Without this check a peer that ignored its option would let the case pass in another syntax.
  ASSERT_STREQ(scu.GetAssociate()->GetTransfer(1, 0), GetParam().transfer);
  struct Case {
    const char *id, *name, *modality;
    // Keys combine, so Doe* with CT leaves PID1 alone: PID2 is MR and PID5 is US. No entry has
    // PID9, so that case expects just the final response.
    std::set<std::string> expected;
  } cases[] = {
      {"", "", "", {"PID1", "PID2", "PID3", "PID4", "PID5"}},
      {"PID3", "", "", {"PID3"}},
      {"", "Doe*", "", {"PID1", "PID2", "PID5"}},
      {"", "", "MR", {"PID2", "PID4"}},
      {"", "Doe*", "CT", {"PID1"}},
      {"PID9", "", "", {}},
  };
  uint16_t messageId = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.name + "/" + c.modality);
    // A final response left from the previous case would satisfy the wait below at once.
    scu.messages.clear();
    VDicomDS query;
    FillQuery(query, c.id, c.name, c.modality);
    ASSERT_EQ(scu.SendCFindRequest(1, messageId++, kWorklistFind, 0, &query), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] {
      return !scu.messages.empty() && scu.messages.back().status != kPending &&
             scu.messages.back().status != kPendingWarning;
    })) << peer->Output();
    EXPECT_EQ(scu.messages.back().status, 0);
    EXPECT_EQ(scu.messages.back().commandField, 0x8020);
    // The set in Matches hides duplicates, so the messages are counted too: Doe* gives three
    // pending responses and one final, four in all.
    EXPECT_EQ(scu.messages.size(), c.expected.size() + 1);
    EXPECT_EQ(Matches(), c.expected);
    // An ID and a name from different entries would pass the set comparison, so one match is
    // checked for both.
    for (const ReceivedMessage &match : scu.messages)
      if (match.data && ValueText(*match.data, kPatientId) == "PID3") {
        EXPECT_EQ(ValueText(*match.data, kPatientName), "Roe^Richard");
      }
  }
}

TEST_F(WorklistPeer, CancelEndsTheQuery) {
  // A second between matches gives the cancel time to arrive before the peer is done.
  Start({"--sleep-during", "1"});
  // Later matches may still arrive after the cancel, so the size test keeps it from being sent
  // again. The 7 is the message ID of the query being cancelled.
  scu.onMessage = [&](const ReceivedMessage &message) {
    if (message.status == kPending && scu.messages.size() == 1)
      scu.SendCCancelRequest(1, 7);
  };
  VDicomDS query;
  FillQuery(query, "", "", "");
  ASSERT_EQ(scu.SendCFindRequest(1, 7, kWorklistFind, 0, &query), VTDIC_OK);
  // Five matches about a second apart fit well within 20 seconds, so a query that ignores the
  // cancel fails on its status below and not on the wait.
  ASSERT_TRUE(
      PumpUntil([&] { return !scu.messages.empty() && scu.messages.back().status != kPending; },
                std::chrono::seconds(20)))
      << peer->Output();
  EXPECT_EQ(scu.messages.back().status, kCancelled) << peer->Output();
  // The exact number depends on how soon the cancel arrives; one missing entry is enough to show
  // that the query stopped early.
  EXPECT_LT(Matches().size(), std::size(kEntries));
}

} // namespace
