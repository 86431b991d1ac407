// DIMSE messages between our own requester and acceptor: every send operation arrives as its
// own notification with every argument, command sets carry the elements and Data Set Type
// their descriptor gives, and the C-ECHO request has the exact bytes on the wire.
#include <gtest/gtest.h>

#include <functional>

#include "upper_peers.h"

namespace {

// Drives the send calls of an associated client and checks what the accepting peer recorded. That
// peer keeps a text log of notifications, the messages, and the raw PDUs. A test sends, then pumps
// events until the log is no longer empty, because nothing is delivered while the event loop
// stands still. Old records are cleared first where a check counts or indexes them. The helpers
// decode the command set again from the raw PDU, so the wire content is checked apart from the
// notification's arguments.
constexpr const char *kInstance = "1.2.3.4.5";

// The command set of a received one-PDV P-DATA-TF PDU.
uint16_t DataSetTypeOf(const Bytes &pdu, VDicomDS &command) {
  // Twelve bytes precede the command set: a 6-byte PDU header, a 4-byte PDV length, the context ID
  // and the control byte. The PDU must be at least that long, since the subtraction is unsigned
  // and would wrap.
  EXPECT_EQ(command.LoadDSMemory(pdu.data() + 12, uint32_t(pdu.size() - 12), 0x16), 0);
  uint16_t type = 0;
  // In (0000,0800) the value 0x0101 says that no data set follows; another value says that one
  // does.
  command.FindGetValue(nullptr, 0x00000800, &type, 0, 1, VTDIC_VALUE_SHORT);
  return type;
}

// Passes no buffer and judges by the result alone: zero or less counts as absent.
bool Has(VDicomDS &set, uint32_t tag) {
  return set.FindGetValue(nullptr, tag, nullptr, 0, 1, VTDIC_VALUE_CHAR) > 0;
}

// Each row pairs a call with the log line it must cause. The log shows statuses in decimal, so
// 0xB000 is expected as 45056 and 0x0107 as 263, and tags in hex without leading zeros, so
// 0x00100010 appears as 100010.
TEST_F(UpperLayer, EverySendOperationArrivesAsItsNotification) {
  Associate();
  VDicomDS data;
  data.InitDS(0xFFFF, 0x16);
  data.FindSetValue(nullptr, kPatientName, "Doe^Jane", 8, VTDIC_VALUE_CHAR);
  const uint32_t attributes[] = {0x00100010, 0x00100020};
  VDicomNet &c = client;
  struct Case {
    // Captures locals of the test by reference, so it may run only while they are in scope.
    std::function<int()> send;
    const char *expected;
    // Expected (0000,0800) of the command: 0x0101 exactly in the rows whose log line carries no
    // data set, and 0 or 0x0102 in those that send one.
    uint16_t dataSetType;
  } cases[] = {
      {[&] {
         // A store made on behalf of a C-MOVE: the last arguments before the data name the mover
         // and its message ID, 9.
         return c.SendCStoreRequest(3, 11, kSecondaryCapture, kInstance, 2, "MOVER", 9, &data);
       },
       "CStoreRequest 3 11 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 2 [MOVER] 9 [Doe^Jane]", 0},
      {[&] {
         // The same store with no mover's name. It arrives as an empty string, and the loop below
         // also looks at the elements of this row's command.
         return c.SendCStoreRequest(3, 12, kSecondaryCapture, kInstance, 0, nullptr, 0, &data);
       },
       "CStoreRequest 3 12 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 0 [] 0 [Doe^Jane]", 0},
      {[&] { return c.SendCStoreResponse(3, 11, kSecondaryCapture, kInstance, 0xB000); },
       "CStoreResponse 3 11 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 45056", 0x0101},
      {[&] { return c.SendCFindRequest(3, 13, kSecondaryCapture, 1, &data); },
       "CFindRequest 3 13 [1.2.840.10008.5.1.4.1.1.7] 1 [Doe^Jane]", 0x0102},
      {[&] { return c.SendCFindResponse(3, 13, kSecondaryCapture, 0xFF00, &data); },
       "CFindResponse 3 13 [1.2.840.10008.5.1.4.1.1.7] 65280 [Doe^Jane]", 0},
      {[&] { return c.SendCFindResponse(3, 13, kSecondaryCapture, 0, nullptr); },
       "CFindResponse 3 13 [1.2.840.10008.5.1.4.1.1.7] 0 no-data", 0x0101},
      {[&] { return c.SendCGetRequest(3, 14, kSecondaryCapture, 2, &data); },
       "CGetRequest 3 14 [1.2.840.10008.5.1.4.1.1.7] 2 [Doe^Jane]", 0x0102},
      {[&] { return c.SendCGetResponse(3, 14, kSecondaryCapture, 0xFF00, 4, 3, 2, 1, nullptr); },
       "CGetResponse 3 14 [1.2.840.10008.5.1.4.1.1.7] 65280 4 3 2 1 no-data", 0x0101},
      {[&] { return c.SendCMoveRequest(3, 15, kSecondaryCapture, 0, "DEST", &data); },
       "CMoveRequest 3 15 [1.2.840.10008.5.1.4.1.1.7] 0 [DEST] [Doe^Jane]", 0x0102},
      {[&] { return c.SendCMoveResponse(3, 15, kSecondaryCapture, 0, 0, 5, 0, 0, &data); },
       "CMoveResponse 3 15 [1.2.840.10008.5.1.4.1.1.7] 0 0 5 0 0 [Doe^Jane]", 0},
      {[&] { return c.SendCCancelRequest(3, 15); }, "CCancelRequest 3 15", 0x0101},
      {[&] { return c.SendCEchoRequest(1, 16, kVerification); },
       "CEchoRequest 1 16 [1.2.840.10008.1.1]", 0x0101},
      {[&] { return c.SendCEchoRequest(1, 17, nullptr); }, "CEchoRequest 1 17 []", 0x0101},
      {[&] { return c.SendCEchoResponse(1, 16, kVerification, 0); },
       "CEchoResponse 1 16 [1.2.840.10008.1.1] 0", 0x0101},
      {[&] { return c.SendNReportRequest(3, 18, kSecondaryCapture, kInstance, 5, &data); },
       "NReportRequest 3 18 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 5 [Doe^Jane]", 0},
      {[&] { return c.SendNReportResponse(3, 18, kSecondaryCapture, kInstance, 0, 5, nullptr); },
       "NReportResponse 3 18 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 0 5 no-data", 0x0101},
      {[&] { return c.SendNGetRequest(3, 19, kSecondaryCapture, kInstance, attributes, 2); },
       "NGetRequest 3 19 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] [100010/100020] 2", 0x0101},
      {[&] { return c.SendNGetRequest(3, 20, kSecondaryCapture, kInstance, attributes, 0); },
       "NGetRequest 3 20 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] [] 0", 0x0101},
      {[&] { return c.SendNGetResponse(3, 19, kSecondaryCapture, kInstance, 0, &data); },
       "NGetResponse 3 19 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 0 [Doe^Jane]", 0},
      {[&] { return c.SendNSetRequest(3, 21, kSecondaryCapture, kInstance, &data); },
       "NSetRequest 3 21 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] [Doe^Jane]", 0},
      {[&] { return c.SendNSetResponse(3, 21, kSecondaryCapture, kInstance, 0x0107, nullptr); },
       "NSetResponse 3 21 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 263 no-data", 0x0101},
      {[&] { return c.SendNActionRequest(3, 22, kSecondaryCapture, kInstance, 1, nullptr); },
       "NActionRequest 3 22 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 1 no-data", 0x0101},
      {[&] { return c.SendNActionResponse(3, 22, kSecondaryCapture, kInstance, 0, 1, &data); },
       "NActionResponse 3 22 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 0 1 [Doe^Jane]", 0},
      {[&] { return c.SendNCreateRequest(3, 23, kSecondaryCapture, nullptr, &data); },
       "NCreateRequest 3 23 [1.2.840.10008.5.1.4.1.1.7] [] [Doe^Jane]", 0},
      {[&] { return c.SendNCreateResponse(3, 23, kSecondaryCapture, kInstance, 0, nullptr); },
       "NCreateResponse 3 23 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 0 no-data", 0x0101},
      {[&] { return c.SendNDeleteRequest(3, 24, kSecondaryCapture, kInstance); },
       "NDeleteRequest 3 24 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5]", 0x0101},
      {[&] { return c.SendNDeleteResponse(3, 24, kSecondaryCapture, kInstance, 0x0112); },
       "NDeleteResponse 3 24 [1.2.840.10008.5.1.4.1.1.7] [1.2.3.4.5] 274", 0x0101},
  };
  for (const Case &each : cases) {
    SCOPED_TRACE(each.expected);
    // Cleared for each row, so that the size checks and index 0 below refer to this row's message
    // and not to an earlier one.
    accepted->log.clear();
    accepted->messages.clear();
    accepted->received.clear();
    ASSERT_EQ(each.send(), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return !accepted->log.empty(); }));
    // Comparing the whole vector also catches a second notification logged in the same wait.
    EXPECT_EQ(accepted->log, std::vector<std::string>{each.expected});
    ASSERT_EQ(accepted->messages.size(), 1u); // OnReceiveData came first, once
    VDicomDS command;
    // The command travels ahead of its data set, so the first PDU received is the one to decode.
    EXPECT_EQ(DataSetTypeOf(accepted->received[0], command), each.dataSetType);
    // With position 0, rfind can match only at the start, which makes this a prefix test that
    // picks the store without a mover's name.
    if (std::string(each.expected).rfind("CStoreRequest 3 12", 0) == 0) {
      // A null name leaves out (0000,1030) altogether instead of sending it empty, while the
      // message ID (0000,1031) is still sent, here with 0.
      EXPECT_FALSE(Has(command, 0x00001030));
      EXPECT_TRUE(Has(command, 0x00001031));
    }
  }
  // C-STORE needs a data set, so a null one is refused by the call itself and no pumping is
  // needed.
  EXPECT_EQ(c.SendCStoreRequest(3, 1, kSecondaryCapture, kInstance, 0, nullptr, 0, nullptr),
            VTDIC_ERR_ARGUMENT);
}

TEST_F(UpperLayer, EchoRequestHasItsExactBytes) {
  Associate();
  // Drops whatever was recorded during association, so that the echo is the one PDU counted below.
  accepted->received.clear();
  ASSERT_EQ(client.SendCEchoRequest(1, 7, kVerification), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !accepted->log.empty(); }));
  ASSERT_EQ(accepted->received.size(), 1u);
  // Builds one element in implicit VR little endian: group 0, element number, 4-byte length,
  // value. For 0x0100 with {0x30, 0} it gives 00 00 00 01 02 00 00 00 30 00. Only the low length
  // byte is filled, so a value must stay under 256 bytes.
  const auto element = [](uint16_t e, Bytes value) {
    return Cat({{0, 0, uint8_t(e), uint8_t(e >> 8)}, {uint8_t(value.size()), 0, 0, 0}, value});
  };
  // The class UID has 17 characters and gets a NUL to make its length even. The elements take 26 +
  // 10 + 10 + 10 = 56 bytes and must stand in ascending tag order.
  const Bytes body =
      Cat({element(0x0002, Text(std::string(kVerification) + '\0')), element(0x0100, {0x30, 0}),
           element(0x0110, {7, 0}), element(0x0800, {0x01, 0x01})});
  // The group length counts the bytes after its own element, so it holds 56 and the command is 12
  // + 56 = 68 bytes.
  const Bytes command = Cat({element(0x0000, {uint8_t(body.size()), 0, 0, 0}), body});
  // The PDV length also covers the context ID and control byte: 68 + 2 = 70. Control 0x03 marks a
  // command fragment that is the last one. The whole PDU has 6 + 4 + 70 = 80 bytes.
  const Bytes pdu = Pdu(4, Cat({U32(uint32_t(command.size() + 2)), {1, 0x03}, command}));
  EXPECT_EQ(accepted->received[0], pdu);
}

// A hand-made command with nothing but a command field that names no DIMSE operation must still
// reach the peer, through the catch-all notification. SendData is used because the typed send
// calls would fill in a valid field.
TEST_F(UpperLayer, UnknownCommandFieldsAndMissingElements) {
  Associate();
  VDicomDS command;
  command.InitDS(0xFFFF, 0x16);
  const uint16_t field = 0x0040;
  command.FindSetValue(nullptr, 0x00000100, &field, 1, VTDIC_VALUE_SHORT);
  ASSERT_EQ(client.SendData(1, &command, nullptr), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !accepted->log.empty(); }));
  EXPECT_EQ(accepted->log, std::vector<std::string>{"Unknown 1 no-data"});
}

} // namespace
