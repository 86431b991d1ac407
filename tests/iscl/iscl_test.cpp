// The ISCL channel: DES, MD5 and CBC-MAC known answers from the openssl command, our client
// against our server on 127.0.0.1 with the packets of each step compared with bytes built
// here, messages in every algorithm and key mode, refusals, bounds on what a raw peer sends,
// through mode and the disconnection, the settings, and the fuzz harness's seeds.
#include <gtest/gtest.h>

#include <malloc.h>

#include <vtdic/dataset.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "iscl_fuzz.h"
#include "iscl_support.h"
#include "net/iscl/iscl_crypto.h"

namespace {

using namespace iscltest;
namespace crypto = vtdic::net::iscl;

// Each value is the second word of a packet header. It travels low byte first, so kCode is 02 00
// 23 00 at offsets 4 to 7. The low half is 1 in the requests, 3 in the responses and 2 in the
// packets that carry passes, completion, blocks, codes and through-mode bytes.
constexpr uint32_t kLineCheckRequest = 0x00110001u, kLineCheckResponse = 0x00110003u,
                   kAuthRequest = 0x00120001u, kAuthResponse = 0x00120003u, kPass1 = 0x00130002u,
                   kPass2 = 0x00140002u, kPass3 = 0x00150002u, kCompletion = 0x00160002u,
                   kTransmissionRequest = 0x00200001u, kTransmissionResponse = 0x00200003u,
                   kRandomRequest = 0x00210001u, kRandomResponse = 0x00210003u,
                   kBlock = 0x00200002u, kCode = 0x00230002u, kThrough = 0x00260002u,
                   kDisconnectRequest = 0x00FF0001u;
// The two differ, so a packet that carried the wrong side's challenge would not match the expected
// bytes.
constexpr uint64_t kServerChallenge = 0x1111111122222222ull,
                   kClientChallenge = 0x3333333344444444ull;

// Builds the data part of a packet from 32-bit words, low byte first: Words({0, 1}) is 00 00 00 00
// 01 00 00 00.
Bytes Words(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t value : values)
    Word(out, value);
  return out;
}

// Sixteen characters, which with the four bytes of the maximum block length make the 20 data bytes
// of a line check.
Bytes Version() { return Text("MEDIS-ISCL V1.00"); }

TEST(IsclCrypto, DesAndCodesMatchOpenssl) {
  ASSERT_TRUE(crypto::DesAvailable()) << "OpenSSL's legacy provider is missing";
  // The lengths fall on both sides of the 8-byte block: empty, one byte, one short of a block,
  // whole blocks, a partial last block and a long message.
  for (size_t length : {0, 1, 7, 8, 20, 24, 1000}) {
    SCOPED_TRACE(length);
    Bytes message(length);
    for (size_t i = 0; i < length; ++i)
      message[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> encrypted;
    ASSERT_TRUE(crypto::Encrypt(kEncryptKey, message.data(), message.size(), encrypted));
    // The 0x80 mark is added even to whole blocks, so the size always grows: 0 and 7 bytes give 8,
    // and 8 bytes give 16.
    EXPECT_EQ(encrypted.size(), (length / 8 + 1) * 8); // 20 bytes give 24, 24 give 32
    EXPECT_EQ(Bytes(encrypted.begin(), encrypted.end()), DesCbc(Padded(message)));
    std::vector<uint8_t> decrypted;
    // Starts as true so that the check below proves that a successful Decrypt clears it.
    bool badPadding = true;
    ASSERT_TRUE(
        crypto::Decrypt(kEncryptKey, encrypted.data(), encrypted.size(), decrypted, &badPadding));
    EXPECT_EQ(Bytes(decrypted.begin(), decrypted.end()), message);
    EXPECT_FALSE(badPadding);
  }
  // A last block without the 0x80 mark is refused as padding, and so is a partial block.
  const Bytes noMark = DesCbc(Bytes(16, 0x41));
  std::vector<uint8_t> out;
  bool badPadding = false;
  // Both blocks hold only 0x41, so going back from the end finds neither zeros nor the mark. The
  // flag started as false, so this shows that Decrypt sets it.
  EXPECT_FALSE(crypto::Decrypt(kEncryptKey, noMark.data(), noMark.size(), out, &badPadding));
  EXPECT_TRUE(badPadding);
  // Twelve bytes are one block and a half.
  EXPECT_FALSE(crypto::Decrypt(kEncryptKey, noMark.data(), 12, out, &badPadding));
  EXPECT_TRUE(badPadding);

  const Bytes text = Text("The code of a message");
  uint8_t digest[crypto::kMd5Size];
  ASSERT_TRUE(crypto::Md5(text.data(), text.size(), digest));
  EXPECT_EQ(Bytes(digest, digest + sizeof digest), Md5(text));
}

// The CBC-MAC of 16 + r bytes for r = 0 to 7: the full blocks chained, then the final block
// with 0x80 one place after the r remaining bytes, or for r = 7 in place of the running
// value's first byte. openssl computes the chain; the final block is formed here.
TEST(IsclCrypto, CbcMacFinalBlockForEachRemainder) {
  for (size_t rest = 0; rest < 8; ++rest) {
    SCOPED_TRACE(rest);
    Bytes message(16 + rest);
    for (size_t i = 0; i < message.size(); ++i)
      message[i] = uint8_t(0xA0 + i);
    // With a zero vector the last 8 bytes of the ciphertext are the chain's running value after
    // two blocks. The size is asserted first because Openssl returns nothing when the command
    // fails, and the iterator below steps back 8 bytes.
    const Bytes chained = DesCbc(Bytes(message.begin(), message.begin() + 16));
    ASSERT_EQ(chained.size(), 16u);
    const Bytes running(chained.end() - 8, chained.end());
    Bytes last(8, 0);
    // The remaining bytes come first and the rest stays zero. For a remainder of 3 that is B0 B1
    // B2 and five zeros.
    std::copy(message.begin() + 16, message.end(), last.begin());
    Bytes input(8);
    for (size_t i = 0; i < 8; ++i)
      input[i] = uint8_t(running[i] ^ last[i]);
    // For a remainder of 3 the mark goes to index 4, and index 3 keeps the running value
    // unchanged. A remainder of 6 puts it at index 7, the last place. A remainder of 7 would need
    // index 8, so the first byte becomes 0x80 ^ 0xB0 = 0x30, without the running value, while the
    // other seven are combined as usual.
    if (rest < 7)
      input[rest + 1] ^= 0x80;
    else
      input[0] = uint8_t(0x80 ^ last[0]);
    const Bytes expected = DesCbc(input); // one block: the chain's last step
    uint8_t mac[crypto::kDesBlock];
    ASSERT_TRUE(crypto::CbcMac(kEncryptKey, message.data(), message.size(), mac));
    EXPECT_EQ(Bytes(mac, mac + 8), expected);
  }
}

// Holds one server and one client, both in ISCL mode, with a Side each that records what the
// callbacks see. Tests that need other peers use the start-up and build their own.
class Iscl : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK); }

  // Our server (the accepting side) and client (the connecting side), connected.
  void Open(const Options &serverOptions, const Options &clientOptions) {
    // Sets up each accepted connection as it is created, before its part of the exchange begins.
    // The options are captured by value because the callback may run after Open has returned, when
    // a reference to the caller's temporary would dangle.
    server.onClientCreated = [this, serverOptions](Recorder &accepted) {
      serverSide.challenge = kServerChallenge;
      Configure(accepted, serverSide, serverOptions, "AUTH-A");
    };
    // Port 0 lets the system choose a free port, so that runs do not collide; the client asks
    // server.Port() for it.
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 8), VTDIC_OK);
    EXPECT_EQ(server.GetStatusISCL(), 64);
    clientSide.challenge = kClientChallenge;
    Configure(client, clientSide, clientOptions, "AUTH-C");
    ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  }
  // Null until the server has accepted a connection, so a condition that is polled from the start
  // has to test it before use.
  Recorder *Accepted() { return server.clients.empty() ? nullptr : server.clients[0].get(); }
  // An entry in ready means that the set-up has ended, not that it succeeded: a refused link
  // reports its error code there too.
  bool BothReady() { return !client.ready.empty() && Accepted() && !Accepted()->ready.empty(); }
  // For tests that need a working link. Tests that expect the set-up to fail call Open and look at
  // the codes themselves.
  void OpenReady(const Options &serverOptions, const Options &clientOptions) {
    Open(serverOptions, clientOptions);
    ASSERT_TRUE(PumpUntil([&] { return BothReady(); }));
    ASSERT_EQ(client.ready[0], VTDIC_OK);
    ASSERT_EQ(Accepted()->ready[0], VTDIC_OK);
  }

  Server server{kSecureISCL};
  Recorder client{kSecureISCL};
  Side serverSide, clientSide;
};

TEST_F(Iscl, SetUpPacketsAreTheChannelsBytes) {
  // The maxima differ so that the agreed length can be told from the server's own setting.
  OpenReady({.maxBlock = 8160}, {.maxBlock = 4096});
  // The status of a link whose set-up is complete; both ends reach the same one.
  EXPECT_EQ(client.GetStatusISCL(), 57);
  EXPECT_EQ(Accepted()->GetStatusISCL(), 57);
  EXPECT_EQ(client.GetIsSecureConnected(), 1u);
  // Both ends keep the smaller maximum.
  EXPECT_EQ(client.GetCommBlockLengthISCL(), 4096u);
  EXPECT_EQ(Accepted()->GetCommBlockLengthISCL(), 4096u);

  // The line check, word by word as it travels.
  const Bytes lineCheck = {0,   0,   0,   0,   0x01, 0,   0x11, 0,   20,  0,    0,    0,   0,
                           0,   0,   0,   0,   0,    0,   0,    0,   0,   0,    0,    0,   0,
                           0,   0,   0,   0,   0,    0,   'M',  'E', 'D', 'I',  'S',  '-', 'I',
                           'S', 'C', 'L', ' ', 'V',  '1', '.',  '0', '0', 0xE0, 0x1F, 0,   0};
  // The second pass answers the server's challenge and adds the client's own, 16 bytes in all. The
  // answer is challenge ^ key, as Respond computes it: 0x1111111122222222 ^ 0x0F1E2D3C4B5A6978 =
  // 0x1E0F3C2D69784B5A, which travels as 5A 4B 78 69 2D 3C 0F 1E.
  Bytes pass2;
  Value64(pass2, kServerChallenge ^ kMutualKey);
  Value64(pass2, kClientChallenge);
  Bytes pass1, pass3;
  Value64(pass1, kServerChallenge);
  // The server's answer to the client's challenge, so that each side has proved that it holds the
  // key.
  Value64(pass3, kClientChallenge ^ kMutualKey);
  // The second word is the number of the mutual key that the accepting side announces; the
  // authentication data follows directly, without a length of its own.
  Bytes authRequest = Words({0, 1});
  const Bytes authA = Text("AUTH-A");
  authRequest.insert(authRequest.end(), authA.begin(), authA.end());
  Bytes lineResponse = Version();
  // The line check offered 8160, and the response carries the smaller 4096.
  Word(lineResponse, 4096);
  // Named by receiver: the accepting side sends first, and its four packets alternate with the
  // client's four. Whole lists are compared, so a packet that is extra, missing or out of order
  // fails the test as well as a wrong byte.
  const std::vector<Bytes> toClient = {lineCheck, Packet(kAuthRequest, 0, authRequest),
                                       Packet(kPass1, 0, pass1), Packet(kPass3, 0, pass3)};
  const std::vector<Bytes> toServer = {Packet(kLineCheckResponse, 0, lineResponse),
                                       Packet(kAuthResponse, 0, Text("AUTH-C")),
                                       Packet(kPass2, 0, pass2), Packet(kCompletion, 0)};
  EXPECT_EQ(clientSide.packets, toClient);
  EXPECT_EQ(serverSide.packets, toServer);
  // Ties Packet() to the bytes written out by hand, since the other expectations are built with
  // it. The maximum 8160 is 0x1FE0, hence E0 1F 00 00 at the end.
  EXPECT_EQ(Packet(kLineCheckRequest, 0,
                   [] {
                     Bytes data = Version();
                     Word(data, 8160);
                     return data;
                   }()),
            lineCheck);

  uint8_t peer[128];
  // The length goes in as the room in the buffer and comes out as the size of the data. Two bytes
  // are too few for "AUTH-A", so the first call fails but sets 6, and the second call succeeds
  // with that value.
  uint32_t length = 2;
  EXPECT_EQ(client.GetPeerAuthDataISCL(peer, &length), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(client.GetPeerAuthDataISCL(peer, &length), VTDIC_OK);
  EXPECT_EQ(Bytes(peer, peer + length), authA);
}

// pduBody counts the bytes after the 6-byte PDU header, so 14 stands for a PDU of 20 bytes. The
// name becomes part of the test's name and may hold only letters, digits and underscores.
struct MessageCase {
  const char *name;
  Options options;
  size_t pduBody;
};

class IsclMessage : public Iscl, public ::testing::WithParamInterface<MessageCase> {};

// A PDU each way; the packets of the client's message compared with bytes built here.
TEST_P(IsclMessage, TravelsAndItsPacketsAreTheChannelsBytes) {
  const MessageCase &test = GetParam();
  OpenReady(test.options, test.options);
  // Drops the packets of the set-up, so that what is recorded from here on belongs to the
  // messages.
  serverSide.packets.clear();
  clientSide.packets.clear();
  Bytes body(test.pduBody);
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = uint8_t(i * 7);
  // Type 4 is a P-DATA-TF PDU and type 6 an A-RELEASE-RP. At this level the channel carries them
  // as bytes, without an association.
  const Bytes pdu = Pdu(4, body);
  const Bytes answer = Pdu(6, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(pdu), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return Accepted()->received.size() == 1; }));
  ASSERT_EQ(Accepted()->Send(answer), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 1; }));
  EXPECT_EQ(Accepted()->received[0], pdu);
  EXPECT_EQ(client.received[0], answer);
  // The accepting side learns the algorithms from the transmission request, so these values show
  // that it read what the client announced.
  EXPECT_EQ(Accepted()->GetPeerEncryptionISCL(), test.options.encryption);
  EXPECT_EQ(Accepted()->GetPeerMACISCL(), test.options.code);

  const bool encrypted = test.options.encryption != 0;
  const bool session = test.options.encryptNumber == 16;
  const Bytes plainBody = encrypted ? Padded(pdu) : pdu;
  // In session key mode the message key comes from the random number (the client's challenge)
  // through the response computation: challenge ^ mutual key.
  const uint64_t key = session ? kClientChallenge ^ kMutualKey : kEncryptKey;
  // openssl takes the key as hex digits in the order of its bytes, so the 64-bit number is first
  // split by KeyBytes. Each snprintf writes two digits and a terminator that the next one
  // overwrites; the last lands in keyHex[16].
  char keyHex[17];
  uint8_t keyBytes[8];
  crypto::KeyBytes(key, keyBytes);
  for (int i = 0; i < 8; ++i)
    std::snprintf(keyHex + 2 * i, 3, "%02x", keyBytes[i]);
  // Openssl returns nothing on failure, and the assertion below keeps that from passing for an
  // expected value.
  const Bytes wire = encrypted ? DesCbc(plainBody, keyHex) : pdu;
  ASSERT_FALSE(wire.empty());
  // The request names either the number of the encryption key or 16, which selects session key
  // mode.
  const uint32_t number = session ? 16 : 1;
  // The size announced is that of the bytes on the wire, after padding: 24 for a PDU of 20 bytes
  // under DES, but 20 without encryption.
  EXPECT_EQ(OfType(serverSide, kTransmissionRequest),
            std::vector<Bytes>{Packet(kTransmissionRequest, 0,
                                      Words({test.options.encryption, number, test.options.code,
                                             uint32_t(wire.size())}))});
  // The receiver accepts the message by sending the announced size back.
  EXPECT_EQ(OfType(clientSide, kTransmissionResponse),
            std::vector<Bytes>{Packet(kTransmissionResponse, 0, Words({uint32_t(wire.size())}))});
  Bytes blocks;
  // The maximum applies to the data after the 32-byte header. Joined in order of arrival, the
  // blocks have to give the whole ciphertext, so encryption runs over the message as a whole and
  // not block by block.
  for (const Bytes &packet : OfType(serverSide, kBlock)) {
    EXPECT_LE(packet.size() - 32, test.options.maxBlock);
    blocks.insert(blocks.end(), packet.begin() + 32, packet.end());
  }
  EXPECT_EQ(blocks, wire);
  if (session) {
    Bytes random;
    Value64(random, kClientChallenge);
    EXPECT_EQ(OfType(serverSide, kRandomRequest),
              std::vector<Bytes>{Packet(kRandomRequest, 0, random)});
    // Only the presence of the response is checked here; that both sides derived the same key
    // shows in the PDUs that arrived intact.
    EXPECT_EQ(OfType(clientSide, kRandomResponse).size(), 1u);
  }
  const std::vector<Bytes> codes = OfType(serverSide, kCode);
  // Without a signing algorithm no code packet is sent at all, and the rest of the test does not
  // apply.
  if (!test.options.code) {
    EXPECT_TRUE(codes.empty());
    return;
  }
  ASSERT_EQ(codes.size(), 1u);
  Bytes code;
  // The code covers the PDU as it was before padding and encryption. The value 5185 selects MD5;
  // the other one used in the cases, 16385, selects the CBC-MAC, which takes the message's own
  // key.
  if (test.options.code == 5185) {
    code = Md5(pdu);
  } else {
    uint8_t mac[8];
    ASSERT_TRUE(crypto::CbcMac(key, pdu.data(), pdu.size(), mac)); // its own known answers above
    code.assign(mac, mac + 8);
  }
  // In an encrypted message the code is encrypted too, as a padded message of its own: the 16
  // bytes of an MD5 become 24, and the 8 of a CBC-MAC become 16.
  const Bytes expectedCode = encrypted ? DesCbc(Padded(code), keyHex) : code;
  EXPECT_EQ(Bytes(codes[0].begin() + 32, codes[0].end()), expectedCode);
}

// The cases pair algorithms with lengths on purpose. ManyBlocks has a PDU of 100006 bytes, padded
// to 100008, which at 200 bytes a packet needs at least 501 blocks. CbcMacWithoutEncryption has 36
// bytes, so its code ends on a remainder of 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsclMessage,
    ::testing::Values(
        MessageCase{"Plain", {}, 14}, MessageCase{"Md5WithoutEncryption", {.code = 5185}, 14},
        MessageCase{"Des", {.encryption = 4626}, 14},              // 20 bytes become 24
        MessageCase{"DesOfWholeBlocks", {.encryption = 4626}, 18}, // 24 bytes become 32
        MessageCase{"DesWithMd5", {.encryption = 4626, .code = 5185}, 14},
        MessageCase{"DesWithCbcMac", {.encryption = 4626, .code = 16385}, 1000},
        MessageCase{"CbcMacWithoutEncryption", {.code = 16385}, 30},
        MessageCase{"SessionKey", {.encryption = 4626, .code = 5185, .encryptNumber = 16}, 14},
        MessageCase{"ManyBlocks", {.encryption = 4626, .code = 16385, .maxBlock = 200}, 100000}),
    [](const auto &info) { return std::string(info.param.name); });

// The connecting side takes the mutual authentication key the accepting side announced, for
// the set-up and for the session keys of every message, whatever its own selection.
TEST_F(Iscl, SessionKeysUseTheAnnouncedMutualKey) {
  // The sides differ only in the mutual key number. Had the client answered with its own key 1,
  // Check on the server would have compared the answer with one made from key 2, and the link
  // would not have become ready.
  OpenReady({.encryption = 4626, .code = 16385, .encryptNumber = 16, .mutualNumber = 2},
            {.encryption = 4626, .code = 16385, .encryptNumber = 16, .mutualNumber = 1});
  EXPECT_EQ(OfType(clientSide, kAuthRequest)[0][32 + 4], 2); // the key number announced
  const Bytes request = Pdu(4, Bytes(300, 0x33)), answer = Pdu(4, Bytes(40, 0x44));
  // One message each way, because each sender derives the session key for its own message and the
  // other side has to arrive at the same one.
  ASSERT_EQ(client.Send(request), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return Accepted()->received.size() == 1; }));
  ASSERT_EQ(Accepted()->Send(answer), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 1; }));
  EXPECT_EQ(Accepted()->received[0], request);
  EXPECT_EQ(client.received[0], answer);
}

// Accepts every context and answers C-ECHO and C-STORE, keeping the stored value.
class Acceptor : public Recorder {
public:
  Acceptor() : Recorder(kSecureISCL) {}
  void OnReceiveAssociateRequest(VDicomAssociate *request) override {
    // The answer repeats each proposed presentation context under its own identifier with result
    // 0, acceptance, and picks the first transfer syntax offered. The maximum length of 16384
    // limits the PDUs that the requester may send, which is what makes it cut a data set into
    // several.
    VDicomAssociate answer(0);
    answer.SetMaxLength(1, 16384);
    for (unsigned int i = 0; i < request->GetPresentationCount(); ++i) {
      const uint8_t id = request->GetPresentation(i);
      answer.AddPresentation(id, 0, request->GetAbstract(id));
      answer.AddTransfer(id, request->GetTransfer(id, 0));
    }
    SendAssociateAccept(&answer);
  }
  void OnReceiveCEchoRequest(uint8_t id, uint16_t message, const char *affected) override {
    SendCEchoResponse(id, message, affected, 0);
  }
  void OnReceiveCStoreRequest(uint8_t id, uint16_t message, const char *affected,
                              const char *instance, uint16_t, const char *, uint16_t,
                              VDicomDS *data) override {
    _DICOMELEMENT *element = data ? data->FindFirstElement(nullptr, kValueTag, 1) : nullptr;
    // A message without a data set or without the private element leaves stored empty, and the
    // test's comparison then fails. The vector is sized before the value is read into it.
    stored.resize(element ? data->GetCountValue(element) : 0);
    if (element)
      data->GetBinaryValue(element, stored.data(), uint32_t(stored.size()));
    // Sent only after the value has been kept, so a test that has seen the status can read stored.
    SendCStoreResponse(id, message, affected, instance, 0);
  }
  static constexpr uint32_t kValueTag = 0x00091010; // a private OB value
  Bytes stored;
};

class AcceptorServer : public Recorder {
public:
  AcceptorServer(Side &side, const Options &options)
      : Recorder(kSecureISCL), m_side(side), m_options(options) {}
  // Keys, options and callbacks are set before Accept, since the accepting side is the one that
  // opens the exchange. The acceptor is kept only when Accept returns 0; otherwise it is destroyed
  // here. The Side is held by reference, so it has to outlive the server.
  void OnAccept(int) override {
    auto acceptor = std::make_unique<Acceptor>();
    Configure(*acceptor, m_side, m_options, "AUTH-A");
    if (Accept(acceptor.get()) == 0)
      acceptors.push_back(std::move(acceptor));
  }
  std::vector<std::unique_ptr<Acceptor>> acceptors;

private:
  Side &m_side;
  Options m_options;
};

// Only collects what comes back: the acceptance, and the status of each C-ECHO and C-STORE
// response in order of arrival.
class Requester : public Recorder {
public:
  Requester() : Recorder(kSecureISCL) {}
  void OnReceiveAssociateAccept(VDicomAssociate *) override { associated = true; }
  void OnReceiveCEchoResponse(uint8_t, uint16_t, const char *, uint16_t status) override {
    statuses.push_back(status);
  }
  void OnReceiveCStoreResponse(uint8_t, uint16_t, const char *, const char *,
                               uint16_t status) override {
    statuses.push_back(status);
  }
  bool associated = false;
  std::vector<uint16_t> statuses;
};

// DIMSE messages, their data sets cut into PDUs by the send queue, each PDU a protected message.
TEST_F(Iscl, AssociationAndDimseMessagesTravelProtected) {
  const Options options{.encryption = 4626, .code = 16385};
  // This test runs its own listener and requester with their own records, because the fixture's
  // plain recorders do not answer DIMSE messages.
  Side acceptorSide, requesterSide;
  acceptorSide.challenge = kServerChallenge;
  requesterSide.challenge = kClientChallenge;
  AcceptorServer listener(acceptorSide, options);
  ASSERT_EQ(listener.Listen("127.0.0.1", 0, 4), VTDIC_OK);
  Requester requester;
  Configure(requester, requesterSide, options, "AUTH-C");
  ASSERT_EQ(requester.Connect("127.0.0.1", 0, "127.0.0.1", LocalPort(listener)), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !requester.ready.empty(); }));
  ASSERT_EQ(requester.ready[0], VTDIC_OK);
  // Context 1 is Verification in implicit VR little endian, context 3 Secondary Capture in
  // explicit VR little endian; DICOM requires odd identifiers. The messages below have to name the
  // context that matches their SOP class.
  VDicomAssociate request(1);
  request.SetCalled("SCP");
  request.SetCalling("SCU");
  request.AddPresentation(1, 0, "1.2.840.10008.1.1");
  request.AddTransfer(1, "1.2.840.10008.1.2");
  request.AddPresentation(3, 0, "1.2.840.10008.5.1.4.1.1.7");
  request.AddTransfer(3, "1.2.840.10008.1.2.1");
  ASSERT_EQ(requester.SendAssociateRequest(&request), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return requester.associated; }));
  // The store request below is queued without waiting for this response, so two messages are under
  // way at once and the test waits for both statuses together.
  ASSERT_EQ(requester.SendCEchoRequest(1, 1, "1.2.840.10008.1.1"), VTDIC_OK);
  VDicomDS data;
  Bytes value(100000);
  for (size_t i = 0; i < value.size(); ++i)
    value[i] = uint8_t(i * 13);
  _DICOMELEMENT *element =
      data.InsertElement(nullptr, 0, Acceptor::kValueTag, 0x4F42, 0, VTDIC_APPEND);
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(data.SetBinaryValue(element, value.data(), uint32_t(value.size())), 1u);
  ASSERT_EQ(requester.SendCStoreRequest(3, 2, "1.2.840.10008.5.1.4.1.1.7", "1.2.3.4", 0, nullptr, 0,
                                        &data),
            VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return requester.statuses.size() == 2; }));
  EXPECT_EQ(requester.statuses, (std::vector<uint16_t>{0, 0}));
  ASSERT_EQ(listener.acceptors.size(), 1u);
  EXPECT_EQ(listener.acceptors[0]->stored, value);
  // Every PDU went as a message: blocks and codes, never a bare PDU on the wire.
  EXPECT_GE(OfType(acceptorSide, kTransmissionRequest).size(), 8u);
  // Each message announced by a request has exactly one code.
  EXPECT_EQ(OfType(acceptorSide, kTransmissionRequest).size(), OfType(acceptorSide, kCode).size());

  // A large data set is cut into PDUs one at a time as the channel sends them, not all at once
  // when it is queued: the heap grows by far less than the message (glibc's count; a
  // sanitizer's allocator keeps its own, so there only the release build checks this).
  value.assign(8u << 20, 0);
  // i * 7 alone repeats after 256 bytes. The term that grows by one every 4096 bytes makes
  // neighbouring stretches differ, so pieces that arrive in the wrong order show.
  for (size_t i = 0; i < value.size(); ++i)
    value[i] = uint8_t(i * 7 + i / 4096);
  ASSERT_EQ(data.SetBinaryValue(element, value.data(), uint32_t(value.size())), 1u);
  // Read after the data set has taken its new value, so that this copy is not counted, and again
  // before any pumping. The difference is therefore what queueing the request costs: less than 2
  // MiB for a message of 8 MiB.
  const size_t before = mallinfo2().uordblks;
  ASSERT_EQ(requester.SendCStoreRequest(3, 3, "1.2.840.10008.5.1.4.1.1.7", "1.2.3.5", 0, nullptr, 0,
                                        &data),
            VTDIC_OK);
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + (2u << 20)) << "grew by " << after - before << " bytes";
  // A longer wait than the default, since the value travels as more than 500 PDUs, each with its
  // own request, blocks and code.
  ASSERT_TRUE(PumpUntil([&] { return requester.statuses.size() == 3; }, std::chrono::seconds(60)));
  EXPECT_EQ(requester.statuses.back(), 0);
  EXPECT_TRUE(listener.acceptors[0]->stored == value);
}

TEST_F(Iscl, WithoutAuthenticationCallbacksTheLinkCloses) {
  // With callbacks off, Configure leaves the three authentication entries null on both sides,
  // while the keys are still set: having a key is not enough for the exchange.
  Open({.callbacks = false}, {.callbacks = false});
  ASSERT_TRUE(PumpUntil([&] { return BothReady(); }));
  EXPECT_EQ(Accepted()->ready[0], VTDIC_ERR_ISCL_AUTHENTICATION); // its first challenge
  EXPECT_EQ(client.ready[0], VTDIC_ERR_ISCL_REFUSED);             // the refused first pass
  EXPECT_EQ(client.GetErrorSecure(), uint32_t{VTDIC_ERR_ISCL_REFUSED});
  EXPECT_FALSE(client.IsActivated());
  EXPECT_FALSE(Accepted()->IsActivated());
}

TEST_F(Iscl, DifferentAlgorithmsAreRefusedAndTheLinkGoesOn) {
  // The set-up does not mention encryption, so the link becomes ready despite the difference; it
  // comes to light only with the first transmission request.
  OpenReady({.encryption = 0}, {.encryption = 4626});
  ASSERT_EQ(client.Send(Pdu(4, Bytes(20, 1))), VTDIC_OK);
  // Waits for both ends, because the server's error and the client's failed send are reported
  // independently.
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(Accepted()->errors.begin(), Accepted()->errors.end(),
                      VTDIC_ERR_ISCL_ALGORITHMS) == 1 &&
           !client.sends.empty();
  }));
  EXPECT_EQ(client.sends[0].error, VTDIC_ERR_ISCL_REFUSED);
  EXPECT_TRUE(Accepted()->received.empty());
  // The link stays: through mode still goes both ways.
  const Bytes note = Text("still here");
  // Through-mode bytes do not depend on the algorithms, so they can show that the refusal ended
  // only the message.
  ASSERT_EQ(client.SendNonSecureISCL(note.data(), uint32_t(note.size())), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return serverSide.through == note; }));
  EXPECT_EQ(clientSide.throughSent, std::vector<uint32_t>{uint32_t(note.size())});
}

// Changes a received code before the channel looks at it.
class Tamperer : public Recorder {
public:
  Tamperer() : Recorder(kSecureISCL) {}
  void OnReceivedISCLPacket(int error, const uint8_t *packet, uint32_t length) override {
    // The packet is const, so the change is made in a copy, which lives until the base class has
    // dealt with it. The conditional length gives an empty copy for a null packet, and null is
    // then passed on as null.
    Bytes copy(packet, packet + (packet ? length : 0));
    // Bytes 4 and 6 pick out kCode, which travels as 02 00 23 00, and a size above 32 makes sure
    // that there is data after the header. Flipping one bit of the last byte is enough to spoil
    // the code.
    if (copy.size() > 32 && copy[4] == 0x02 && copy[6] == 0x23) // a code packet
      copy.back() ^= 0x01;
    Recorder::OnReceivedISCLPacket(error, packet ? copy.data() : nullptr, length);
  }
  void OnReceiveAbort(uint8_t source, uint8_t reason) override {
    aborts.push_back({source, reason});
  }
  std::vector<std::pair<uint8_t, uint8_t>> aborts;
};

TEST_F(Iscl, ACodeThatDoesNotMatchStopsTheMessage) {
  Tamperer receiver;
  Side side;
  // The tampering side connects and the fixture's server sends to it, so the roles are the reverse
  // of the other message tests. The fixture's own client stays out of this one.
  server.onClientCreated = [this](Recorder &accepted) {
    serverSide.challenge = kServerChallenge;
    Configure(accepted, serverSide, {.encryption = 4626, .code = 5185}, "AUTH-A");
  };
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 8), VTDIC_OK);
  side.challenge = kClientChallenge;
  Configure(receiver, side, {.encryption = 4626, .code = 5185}, "AUTH-C");
  ASSERT_EQ(receiver.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil(
      [&] { return !receiver.ready.empty() && Accepted() && !Accepted()->ready.empty(); }));
  ASSERT_EQ(Accepted()->Send(Pdu(4, Bytes(50, 9))), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !receiver.aborts.empty(); }));
  // The receiver reports the bad code to its user as an abort with source 0 and reason 65, besides
  // the error counted below.
  EXPECT_EQ(receiver.aborts[0], std::make_pair(uint8_t(0), uint8_t(65)));
  EXPECT_EQ(std::count(receiver.errors.begin(), receiver.errors.end(), VTDIC_ERR_ISCL_CODE), 1);
  EXPECT_TRUE(receiver.received.empty()); // the PDU was never handed on
}

TEST_F(Iscl, ThroughModeAndTheDisconnection) {
  OpenReady({}, {});
  const Bytes up = Text("up"), down = Text("and down");
  ASSERT_EQ(client.SendNonSecureISCL(up.data(), uint32_t(up.size())), VTDIC_OK);
  ASSERT_EQ(Accepted()->SendNonSecureISCL(down.data(), uint32_t(down.size())), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return serverSide.through == up && clientSide.through == down; }));
  // Lets the through-mode traffic drain first, so that only the PDU sent next stands before the
  // disconnection.
  ASSERT_TRUE(
      PumpUntil([&] { return client.IsISCLQueueEmpty() && !clientSide.throughSent.empty(); }));
  // Close queues the disconnection behind what is queued; both ends close.
  ASSERT_EQ(client.Send(Pdu(5, {0, 0, 0, 0})), VTDIC_OK);
  // The PDU queued just before has not been pumped yet, so the link has to stay active right after
  // Close. The server receiving that PDU and then one disconnection request shows that closing
  // drops nothing already queued.
  client.Close();
  EXPECT_TRUE(client.IsActivated());
  ASSERT_TRUE(PumpUntil([&] { return !client.IsActivated() && !Accepted()->IsActivated(); }));
  EXPECT_EQ(Accepted()->received, std::vector<Bytes>{Pdu(5, {0, 0, 0, 0})});
  EXPECT_EQ(OfType(serverSide, kDisconnectRequest).size(), 1u);
  // Back to the status of a connection that was never opened, as the settings test also reads it.
  EXPECT_EQ(client.GetStatusISCL(), 0);
}

struct RawCase {
  const char *name;
  std::vector<Bytes> packets; // what a raw peer sends to our connecting side
  int ready;                  // what our side's OnSecureLinkReady reports
};

// Takes the version and maximum as arguments so that a case can spoil either one while the rest of
// the packet stays well formed.
Bytes LineCheck(const Bytes &version, uint32_t maximum) {
  Bytes data = version;
  Word(data, maximum);
  return Packet(kLineCheckRequest, 0, data);
}

// A raw peer on a plain connection sends bytes of its own making: each one is refused with
// its code and the connection closes, nothing allocated for lengths beyond the bounds.
TEST_F(Iscl, WhatARawPeerSendsIsBoundedAndChecked) {
  // Bytes 8 to 11 are the length word, set here to 0x7FFFFFFF although only 20 bytes of data
  // follow. The refusal has to come from the header alone, as the announced data never arrives.
  Bytes huge = LineCheck(Version(), 8160);
  huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0x7F; // announces 2 GiB
  Bytes unknown = Packet(0x00990001u, 0);
  Bytes badHeader = LineCheck(Version(), 8160);
  // Offset 20 is the sixth header word, one of the four after the result that Packet leaves at
  // zero.
  badHeader[20] = 1; // a reserved word not zero
  // Brings our side past the line check, so that the cases which begin with it test the packet
  // after it. The key numbers 9 and 0 lie just outside the valid 1 to 8, and the short pass has 4
  // of the 8 bytes of a challenge.
  const Bytes good = LineCheck(Version(), 8160);
  const RawCase cases[] = {
      {"version", {LineCheck(Text("MEDIS-ISCL V9.99"), 8160)}, VTDIC_ERR_ISCL_VERSION},
      {"block length 0", {LineCheck(Version(), 0)}, VTDIC_ERR_ISCL_BLOCK_LENGTH},
      {"length beyond the type's bound", {huge}, VTDIC_ERR_ISCL_UNEXPECTED},
      {"unknown type", {unknown}, VTDIC_ERR_ISCL_UNEXPECTED},
      {"reserved header word", {badHeader}, VTDIC_ERR_ISCL_UNEXPECTED},
      {"another packet first", {Packet(kPass1, 0, Bytes(8, 1))}, VTDIC_ERR_ISCL_UNEXPECTED},
      {"key number 9",
       {good, Packet(kAuthRequest, 0, Cat({Words({0, 9}), Text("A")}))},
       VTDIC_ERR_ISCL_REQUEST_REFUSED},
      {"key number 0",
       {good, Packet(kAuthRequest, 0, Cat({Words({0, 0}), Text("A")}))},
       VTDIC_ERR_ISCL_REQUEST_REFUSED},
      {"no authentication data",
       {good, Packet(kAuthRequest, 0, Words({0, 1}))},
       VTDIC_ERR_ISCL_LENGTH},
      {"short first pass",
       {good, Packet(kAuthRequest, 0, Cat({Words({0, 1}), Text("A")})),
        Packet(kPass1, 0, Bytes(4, 1))},
       VTDIC_ERR_ISCL_LENGTH},
  };
  for (const RawCase &test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh pair for each case, since the refusal closes the connection.
    Server raw; // plain: it sends our bytes as they are
    ASSERT_EQ(raw.Listen("127.0.0.1", 0, 4), VTDIC_OK);
    Recorder ours(kSecureISCL);
    Side side;
    side.challenge = kClientChallenge;
    Configure(ours, side, {}, "AUTH-C");
    ASSERT_EQ(ours.Connect("127.0.0.1", 0, "127.0.0.1", raw.Port()), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return !raw.clients.empty() && ours.IsConnected(); }));
    // Sent back to back without reading the answers: our side has to take the packets one by one
    // from whatever has arrived.
    for (const Bytes &packet : test.packets)
      ASSERT_EQ(raw.clients[0]->Send(packet), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return !ours.ready.empty(); }));
    EXPECT_EQ(ours.ready[0], test.ready);
    EXPECT_FALSE(ours.IsActivated());
    EXPECT_EQ(ours.GetErrorSecure(), uint32_t(test.ready));
  }
}

TEST_F(Iscl, SettingsTakeTheirRangesOnly) {
  // Neither object is ever connected, so the checks below concern the settings and the initial
  // state alone.
  VDicomNet iscl(nullptr, kSecureISCL);
  VDicomNet plain(nullptr, kSecurePlain);
  EXPECT_EQ(iscl.GetSecureMode(), kSecureISCL);
  // The smallest maximum accepted is 168.
  EXPECT_EQ(iscl.SetMaxCommBlockLengthISCL(167), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetMaxCommBlockLengthISCL(168), VTDIC_OK);
  EXPECT_EQ(iscl.SetMaxMessageLengthISCL(5), VTDIC_OK);
  EXPECT_EQ(iscl.GetPeerRequestedMessageLengthISCL(), 0u);
  EXPECT_EQ(iscl.SetMutualAuthAlgISCL(1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetMutualAuthAlgISCL(0), VTDIC_OK);
  EXPECT_EQ(iscl.SetDefaultEncryptionISCL(4627), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetDefaultEncryptionISCL(4626), VTDIC_OK);
  EXPECT_EQ(iscl.SetDefaultSigningISCL(1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetDefaultSigningISCL(16385), VTDIC_OK);
  // One byte more than the longest authentication data, so that the same array serves for both
  // ends of the range, 1 to 128.
  const uint8_t data[129] = {};
  EXPECT_EQ(iscl.SetAuthDataISCL(data, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetAuthDataISCL(data, 129), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetAuthDataISCL(data, 128), VTDIC_OK);
  EXPECT_EQ(iscl.SetMutualAuthKeyISCL(0, 1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.SetMutualAuthKeyISCL(9, 1), VTDIC_ERR_ARGUMENT);
  // Key numbers are set counting from 1 but read back counting from 0: 8 gives 7, and below 3
  // gives 2. The value 16 for session key mode is outside that numbering and comes back unchanged.
  EXPECT_EQ(iscl.SetIndexForMutualAuthISCL(8), VTDIC_OK);
  EXPECT_EQ(iscl.GetIndexForMutualAuthISCL(), 7);
  EXPECT_EQ(iscl.SetEncryptKeyISCL(8, 1), VTDIC_OK);
  EXPECT_EQ(iscl.SetIndexForEncryptISCL(3), VTDIC_OK);
  EXPECT_EQ(iscl.GetIndexForEncryptISCL(), 2);
  EXPECT_EQ(iscl.SetIndexForEncryptISCL(16), VTDIC_OK);
  EXPECT_EQ(iscl.GetIndexForEncryptISCL(), 16);
  EXPECT_EQ(iscl.SetIndexForEncryptISCL(9), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(iscl.GetStatusISCL(), 0);
  EXPECT_EQ(iscl.IsISCLQueueEmpty(), 1u);
  EXPECT_EQ(iscl.SendNonSecureISCL(data, 4), VTDIC_ERR_NOT_CONNECTED);
  uint32_t length = 0;
  // Without a connection there is no peer data, so a null buffer with length 0 is large enough and
  // the call succeeds.
  EXPECT_EQ(iscl.GetPeerAuthDataISCL(nullptr, &length), VTDIC_OK);
  EXPECT_EQ(length, 0u);
  // On a plain connection setters, getters and sending alike report the wrong mode, even with
  // arguments that an ISCL connection would accept.
  for (int result :
       {plain.SetMaxCommBlockLengthISCL(8160), plain.SetDefaultEncryptionISCL(0),
        plain.SetAuthDataISCL(data, 4), plain.SetEncryptKeyISCL(1, 1), plain.GetStatusISCL(),
        plain.SendNonSecureISCL(data, 4), plain.GetPeerAuthDataISCL(nullptr, &length)})
    EXPECT_EQ(result, VTDIC_ERR_SECURE_MODE);
}

// The harness's seeds and kept inputs run clean here too.
TEST(IsclHarness, SeedsRunClean) {
  const std::filesystem::path corpus =
      std::filesystem::path(VTDIC_SOURCE_DIR) / "fuzz" / "iscl" / "corpus" / "iscl";
  size_t seeds = 0, secure = 0;
  for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int state = fuzziscl::feedPackets(bytes.data(), bytes.size());
    // Adds 1 when the harness ended in a state from 11 to 57, the last being the status of a link
    // whose set-up is complete.
    secure += state >= 11 && state <= 57;
    ++seeds;
  }
  // Guards against a corpus that has gone missing or lost its use: a loop over no files would
  // otherwise pass without testing anything.
  EXPECT_GE(seeds, 4u);
  EXPECT_GE(secure, 3u); // the seeds lead the harness past the set-up, into the messages
}

} // namespace
