// The upper layer between our own requester and acceptor on 127.0.0.1: association, release,
// abort and reject both ways, messages cut into P-DATA-TF PDUs and joined again in every
// transfer syntax, and hostile PDUs sent raw to the acceptor.
#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <cstring>
#include <string>

#include "net/message_encoding.h"
#include "upper_peers.h"

namespace {

// Runs a requester and an acceptor against each other over loopback and checks what the far side
// recorded. Usually Associate() leaves client and accepted joined, the test sends a message or a
// raw PDU from client, waits with PumpUntil for the effect and then reads the recorded lists.
// Tests that need a new association per case close both ends and empty server.clients before they
// associate again. EchoCommand and Pdv build PDU bytes by hand, so that lengths and flags can be
// set at will. The last test calls MessageEncoding directly and needs no connection.
TEST_F(UpperLayer, AssociationCarriesTheRequestIntoBothAcceptObjects) {
  Associate();
  EXPECT_EQ(accepted->requests, 1);
  EXPECT_EQ(client.accepts_, 1);
  for (VDicomNet *side : {static_cast<VDicomNet *>(&client), static_cast<VDicomNet *>(accepted)}) {
    VDicomAssociate *accept = side->GetAssociate();
    ASSERT_NE(accept, nullptr);
    EXPECT_STREQ(accept->GetAbstract(3), kSecondaryCapture);
    EXPECT_STREQ(accept->GetTransfer(3, 0), "1.2.840.10008.1.2");
    // AcceptFirstSyntax copies contexts and the maximum length but no titles, so these two must
    // have been carried over from the request by the upper layer.
    EXPECT_STREQ(accept->GetCalled(), "STORE-SCP");
    EXPECT_STREQ(accept->GetCalling(), "OUR-SCU");
  }
  EXPECT_EQ(client.SendReleaseRequest(), VTDIC_OK);
  // Checked before any pumping: the requester gives up its association on sending the release, not
  // when the response arrives.
  EXPECT_FALSE(client.IsAssociated());
  EXPECT_EQ(client.GetAssociate(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return client.releaseResponses == 1; }));
  EXPECT_EQ(accepted->releaseRequests, 1);
  EXPECT_FALSE(accepted->IsAssociated());
}

TEST_F(UpperLayer, RejectAndAbortReachThePeerWithTheirBytes) {
  // With no answer function the acceptor just counts the request, which leaves the test free to
  // reject it. Associate() can't be used here, since it waits for an association.
  server.accept = nullptr;
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.clients.size() == 1; }));
  VDicomAssociate request(1);
  request.AddPresentation(1, 0, kVerification);
  request.AddTransfer(1, "1.2.840.10008.1.2");
  ASSERT_EQ(client.SendAssociateRequest(&request), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.clients[0]->requests == 1; }));
  // Three different values, so a swapped byte would show in the comparison below.
  ASSERT_EQ(server.clients[0]->SendAssociateReject(1, 2, 3), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return client.rejects.size() == 1; }));
  EXPECT_EQ(client.rejects[0], (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(client.IsAssociated());
  // A reject ends the negotiation but not the connection: the requester can still send an abort
  // over it.
  ASSERT_EQ(client.SendAbort(2, 6), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.clients[0]->aborts.size() == 1; }));
  EXPECT_EQ(server.clients[0]->aborts[0], (std::vector<uint8_t>{2, 6}));
}

// A data set with a name and a pixel value long enough to span several PDUs.
void FillDataSet(VDicomDS &set, size_t pixelBytes) {
  set.InitDS(0xFFFF, VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  set.FindSetValue(nullptr, kPatientName, "Doe^Jane", 8, VTDIC_VALUE_CHAR);
  std::string pixels(pixelBytes, '\0');
  // The pattern must not repeat every 256 bytes, or fragments joined in the wrong order could go
  // unnoticed. i * 7 alone repeats there; i / 251 shifts it, so byte 0 is 0 but byte 256 is 1792 +
  // 1, which is 1 after the cut to a char.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = char(i * 7 + i / 251);
  // The element is inserted with its VR first, so the value set next lands in an OB element.
  set.InsertElement(nullptr, 0, kBulk, 0x4F42 /* OB */, 0, 0);
  set.FindSetValue(nullptr, kBulk, pixels.data(), uint32_t(pixels.size()), VTDIC_VALUE_CHAR);
}

TEST_F(UpperLayer, DataSetsTravelInEveryAcceptedSyntaxAndComeBackWhole) {
  const char *syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",
                            "1.2.840.10008.1.2.1.99"};
  for (const char *syntax : syntaxes) {
    SCOPED_TRACE(syntax);
    // Associate() waits for exactly one accepted peer, so the last round's peer has to go first.
    // Until Associate() returns, accepted points to a destroyed object.
    client.CloseForced(1);
    server.CloseForced(1);
    server.clients.clear();
    Associate(syntax);
    VDicomDS command, data;
    command.InitCS(0x0001, 1);
    FillDataSet(data, 100000);
    // Drops the association request recorded so far; the loop below reads byte 11 as a fragment's
    // control byte, which holds for P-DATA-TF only.
    accepted->received.clear();
    ASSERT_EQ(client.SendData(3, &command, &data), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->messages.size() == 1; }));
    const Message &message = accepted->messages[0];
    EXPECT_EQ(message.identifier, 3);
    EXPECT_EQ(message.commandField, 0x0001);
    EXPECT_TRUE(message.hasData);
    EXPECT_EQ(message.patient, "Doe^Jane");
    EXPECT_EQ(message.transfer, syntax);
    std::string expected(100000, '\0');
    for (size_t i = 0; i < expected.size(); ++i)
      expected[i] = char(i * 7 + i / 251);
    // Compared as a bool so that a mismatch doesn't print 100000 bytes twice.
    EXPECT_EQ(message.pixels == expected, true);
    // Every PDU within the announced 16384; only the last data fragment marked last.
    int lastData = 0;
    // The announced maximum leaves out the 6 byte PDU header, hence the + 6. Byte 11 is the
    // control byte of the first item: 6 bytes of PDU header, 4 of item length and 1 of context id
    // come before it. Bit 0 marks a command, bit 1 the last fragment, so 0x02 is the end of a data
    // set.
    for (const Bytes &pdu : accepted->received) {
      EXPECT_LE(pdu.size(), 16384u + 6);
      if ((pdu[11] & 0x03) == 0x02)
        ++lastData;
    }
    EXPECT_EQ(lastData, 1);
  }
}

TEST_F(UpperLayer, FragmentsFollowThePeerMaximumAndNoneMeansBoundedPieces) {
  // The third case announces no maximum at all (present is 0); the sender then still has to cut at
  // 1 MiB instead of sending the data set in one piece.
  struct Case {
    unsigned int present;
    uint32_t maximum;
    size_t pduLength; // of every data PDU but the last
  } cases[] = {{1, 16384, 16384}, {1, 4096, 4096}, {0, 0, 1u << 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.maximum);
    client.CloseForced(1);
    server.CloseForced(1);
    server.clients.clear();
    Associate("1.2.840.10008.1.2", c.present, c.maximum);
    VDicomDS command, data;
    command.InitCS(0x0001, 1);
    // 3 MiB is enough for full PDUs even at the largest size: 1048576 less 6 bytes of item header
    // leaves 1048570 a piece, so three full ones and a short rest.
    FillDataSet(data, 3 << 20);
    client.sends.clear();
    ASSERT_EQ(client.SendData(3, &command, &data), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->messages.size() == 1; }));
    ASSERT_GE(client.sends.size(), 3u);
    // The first send carries the command and the last one the remainder, so neither has to be
    // full.
    for (size_t i = 1; i + 1 < client.sends.size(); ++i)
      EXPECT_EQ(client.sends[i].length, c.pduLength + 6);
    EXPECT_EQ(accepted->messages[0].pixels.size(), size_t(3 << 20));
  }
}

TEST_F(UpperLayer, MessagesNeedAnAcceptedContext) {
  Associate();
  VDicomDS command, data;
  command.InitCS(0x0030, 1);
  EXPECT_EQ(client.SendData(5, &command, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(client.SendData(1, nullptr, nullptr), VTDIC_ERR_ARGUMENT);
  // Result 3 turns context 1 into a refused one on the requester's side, though the acceptor had
  // accepted it. Context 3 keeps its result and still carries a message.
  client.GetAssociate()->SetResult(1, 3);
  EXPECT_EQ(client.SendData(1, &command, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(client.SendData(3, &command, nullptr), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return accepted->messages.size() == 1; }));
  EXPECT_FALSE(accepted->messages[0].hasData);
  EXPECT_EQ(accepted->messages[0].commandField, 0x0030);
}

// A command set of C-ECHO-RQ in implicit VR little endian, without group length.
Bytes EchoCommand(uint16_t dataSetType) {
  // Writes the tag in little endian with group 0 and just the lowest byte of the length, so a
  // value must stay below 256 bytes.
  auto element = [](uint16_t e, Bytes value) {
    return Cat({{0, 0, uint8_t(e), uint8_t(e >> 8)}, {uint8_t(value.size()), 0, 0, 0}, value});
  };
  // The 17 characters of the UID get a NUL to reach the even length DICOM asks for. In element
  // 0x0800 the value 0x0101 says that no data set follows.
  return Cat({element(0x0002, Text(std::string(kVerification) + '\0')),
              element(0x0100, {0x30, 0x00}), element(0x0110, {0x07, 0x00}),
              element(0x0800, {uint8_t(dataSetType), uint8_t(dataSetType >> 8)})});
}

// The item length counts the context id and the control byte too: the 56 byte echo command gives
// 58. A lengthOffset other than 0 makes the length lie about the fragment.
Bytes Pdv(uint8_t id, uint8_t control, const Bytes &fragment, int lengthOffset = 0) {
  return Cat({U32(uint32_t(fragment.size() + 2 + lengthOffset)), {id, control}, fragment});
}

TEST_F(UpperLayer, HostilePdusAreReportedOrDroppedAndTheStreamGoesOn) {
  Associate();
  const Bytes echo = EchoCommand(0x0101);
  const Bytes waiting = EchoCommand(0x0000);
  // messages counts what the case's own PDU delivers, without the echo sent after it. In the last
  // row 6 + 56 + 16322 bytes make exactly 16384, and the zeros behind the echo read as an item of
  // length 0, which ends the PDU without an error of its own.
  struct Case {
    const char *name;
    Bytes pdu;
    std::vector<int> errors; // OnReceive results, in order
    size_t messages;
  } cases[] = {
      {"reject of length 3", Pdu(3, {0, 1, 2}), {18}, 0},
      {"abort of length 0", Pdu(7, {}), {18}, 0},
      {"release of length 3", Pdu(5, {0, 0, 0}), {18}, 0},
      {"unknown type", Pdu(9, {0, 0, 0, 0}), {}, 0},
      {"well-formed echo", Pdu(4, Pdv(1, 3, echo)), {0}, 1},
      {"item length 1 ends the PDU", Pdu(4, Cat({U32(1), {1}, Pdv(1, 3, echo)})), {0}, 0},
      {"item length 0", Pdu(4, Cat({U32(0), Pdv(1, 3, echo)})), {0}, 0},
      {"item one byte past the end", Pdu(4, Pdv(1, 3, echo, 1)), {0}, 0},
      {"item header cut", Pdu(4, {0, 0, 0}), {0}, 0},
      {"command waits for its data set", Pdu(4, Pdv(1, 3, waiting)), {0}, 0},
      {"data on a context never proposed", Pdu(4, Pdv(9, 2, {1, 2, 3, 4})), {0, 19}, 0},
      {"command not a data set", Pdu(4, Pdv(1, 3, {0xFF, 0xFF})), {0, 8}, 0},
      {"command and data in one PDU",
       Pdu(4, Cat({Pdv(1, 3, waiting), Pdv(3, 2, {0x10, 0, 0x10, 0, 2, 0, 0, 0, 'A', ' '})})),
       {0},
       1},
      {"P-DATA one byte over our maximum", Pdu(4, Bytes(16385, 0)), {44}, 0},
      {"P-DATA at our maximum",
       Pdu(4, Cat({Pdv(1, 3, echo), Bytes(16384 - echo.size() - 6, 0)})),
       {0},
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    accepted->errors.clear();
    accepted->messages.clear();
    ASSERT_EQ(client.Send(c.pdu), VTDIC_OK);
    // A well-formed echo after each case shows the stream is still in step.
    ASSERT_EQ(client.Send(Pdu(4, Pdv(1, 3, echo))), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return accepted->messages.size() == c.messages + 1; }));
    // Pumps on past the expected count, so that a surplus message or report would show up in the
    // checks.
    PumpFor(std::chrono::milliseconds(5));
    accepted->errors.pop_back(); // the echo's own report
    EXPECT_EQ(accepted->errors, c.errors);
    EXPECT_EQ(accepted->messages.size(), c.messages + 1);
    EXPECT_TRUE(accepted->IsAssociated());
  }
}

TEST_F(UpperLayer, ANotificationMayCloseOrDeleteItsConnectionMidPdu) {
  const Bytes echo = EchoCommand(0x0101);
  // Both commands are complete, so without the hook this one PDU would deliver two messages.
  const Bytes twoMessages = Pdu(4, Cat({Pdv(1, 3, echo), Pdv(1, 3, echo)}));
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "deleted" : "closed");
    client.CloseForced(1);
    server.CloseForced(1);
    server.clients.clear();
    Associate();
    int seen = 0;
    // The counter lives outside the peer because the hook may destroy the peer with all it
    // recorded. After that accepted must not be used, so the checks below read seen alone.
    accepted->onMessage = [&](Peer &self) {
      ++seen;
      if (remove)
        server.clients.clear(); // destroys self
      else
        self.CloseForced(1);
    };
    ASSERT_EQ(client.Send(twoMessages), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return seen > 0; }));
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(seen, 1); // the second message of the PDU went with its connection
  }
}

TEST(MessageEncoding, FlagsFollowTheAcceptedSyntax) {
  struct Case {
    unsigned int command;
    const char *uid;
    uint16_t flags;
  } cases[] = {
      {1, "1.2.840.10008.1.2.2", 0x16},
      {0, "1.2.840.10008.1.2", 0x16},
      {0, "1.2.840.10008.1.20", 0x16},
      {0, "1.2.840.10008.1.2.1", 0x26},
      {0, "1.2.840.10008.1.2.2", 0x2A},
      {0, "1.2.840.10008.1.2.5", 0x26},
      {0, "1.2.840.10008.1.2.4.50", 0x26},
      {0, "1.2.840.10008.1.2.4.201", 0x26},
      {0, "1.2.840.10008.1.2.1.99", 0x2026},
      {0, "1.2.3.4", 0x16},
      {0, nullptr, 0x16},
  };
  // A command is always expected as implicit little endian (0x16), even with the big endian UID of
  // the first row. For data sets an unknown or null UID falls back to the same flags, compressed
  // syntaxes share those of explicit little endian (0x26), and deflate adds 0x2000 to them.
  for (const Case &c : cases)
    EXPECT_EQ(vtdic::net::MessageEncoding(c.command, c.uid), c.flags) << (c.uid ? c.uid : "null");
}

} // namespace
