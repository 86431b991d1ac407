// TLS connections on 127.0.0.1 with certificates the openssl command made for the test: the
// context record, certificates and keys in their forms, handshakes that succeed and fail with
// their alert codes on both sides, PDUs before and after the handshake, many sessions on one
// thread, and the plain fallback when TLS is not available.
#include <gtest/gtest.h>

#include <vtdic/flat/secure.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <unistd.h>

#include "net/tls/tls_alerts.h"
#include "net/tls/tls_session.h"
#include "net_peers.h"
#include "peer_process.h"
#include "tls_certificates.h"

namespace {

using namespace std::chrono_literals;

// The first call anywhere in the program makes the whole certificate set and later calls return
// that same object. Cert only joins a name to the folder, so it gives a path even for a file that
// was never made, which the "certificate file missing" case relies on.
const TlsCertificates &Certificates() { return TlsCertificates::Get(); }
std::string Cert(const std::string &name) { return Certificates().File(name); }

// What one side of a handshake brings: certificate and key (empty for none), file type, the
// CA it verifies the peer with (empty for none) and the verify mode of the record.
struct Side {
  std::string certificate, key;
  // File type 1 goes with the PEM files in these tests and 2 with the DER ones. It covers the
  // certificate and the key together, so a side cannot mix the two forms.
  int fileType = 1;
  std::string ca;
  // Takes effect only together with a CA, because Record copies it just in that case. On the
  // server side, mode 3 with a CA makes a client that brings no certificate fail the handshake.
  int verifyMode = 0;
};

// Builds the record from a zeroed struct, so that fields whose flags are not set stay zero. The
// size has to be the exact size of the struct, since Initialize refuses one that is four bytes
// short.
tagSSL_CTX_CREATE Record(const Side &side) {
  tagSSL_CTX_CREATE record{};
  record.size = sizeof record;
  if (!side.ca.empty()) {
    record.flags |= VTDIC_TLS_RECORD_CA | VTDIC_TLS_RECORD_VERIFY_MODE;
    // The record borrows this pointer from the side's string, so the side must outlive each use of
    // the record. Prepare keeps to this by holding a reference to the side while it calls
    // Initialize.
    record.caFile = side.ca.c_str();
    record.verifyMode = side.verifyMode;
  }
  return record;
}

// Initialises a TLS connection object for its side; the result of the certificate set-up.
int Prepare(VDicomNet &net, const Side &side) {
  tagSSL_CTX_CREATE record = Record(side);
  const int initialized = net.Initialize(nullptr, kSecureTLS, &record);
  // A side without a certificate ends here with the plain result of Initialize, which is how a
  // client that only verifies its peer is set up. A failed Initialize ends here too, so that its
  // code is not hidden by a later one.
  if (initialized != VTDIC_OK || side.certificate.empty())
    return initialized;
  // Both clients and servers in these tests are given their certificate through this call. A null
  // key name leaves the key to be found in the certificate file itself.
  return net.SetServerCertificateTLS(side.certificate.c_str(), side.fileType,
                                     side.key.empty() ? nullptr : side.key.c_str());
}

bool Has(const std::vector<int> &codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

class Tls : public ::testing::Test {
protected:
  // The check on the certificates comes first, so a failed openssl command shows as one clear
  // message and not as puzzling load errors in the test body. A failed assertion here keeps the
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(Certificates().Ready()) << "openssl could not make the test certificates";
    ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  }

  // A TLS server whose accepted connections bring the server side.
  void Listen(Server &server, const Side &side) {
    // The side is captured by value because the callback runs later, while events are pumped, when
    // the temporary that ServerSide() returned is gone. Each accepted connection gets its own
    // context here, before its handshake starts.
    server.onClientCreated = [side](Recorder &accepted) {
      EXPECT_EQ(Prepare(accepted, side), VTDIC_OK);
    };
    // Port 0 lets the system choose a free port, so tests running at the same time do not collide.
    // Clients must then ask server.Port() for the number.
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 128), VTDIC_OK);
  }
};

Side ServerSide() { return {Cert("srv.pem"), Cert("srv.key"), 1, "", 0}; }
Side VerifyingClient() { return {"", "", 1, Cert("ca.pem"), 1}; }

// Runs each record through both ways of creating a connection, the member Initialize and the flat
// V_DicomCreateNetExt. They differ for a CA that does not load: the member call returns the error
// but leaves a context, while the flat call gives no object at all.
TEST_F(Tls, ContextRecordIsCheckedBeforeAnythingChanges) {
  struct Case {
    const char *name;
    uint32_t size, flags;
    int verifyMode;
    const char *caFile;
    int expected;
    // What the result field of the record holds afterwards. Only the CA failure is written there;
    // the other refusals are seen in the return value alone, with the field still at the zero it
    // started with.
    int writtenBack;
  };
  const std::string ca = Cert("ca.pem");
  const Case cases[] = {
      {"defaults", sizeof(tagSSL_CTX_CREATE), 0, 0, nullptr, VTDIC_OK, 0},
      {"flags above 31", sizeof(tagSSL_CTX_CREATE), 32, 0, nullptr, VTDIC_ERR_ARGUMENT, 0},
      {"wrong size", sizeof(tagSSL_CTX_CREATE) - 4, 0, 0, nullptr, VTDIC_ERR_ARGUMENT, 0},
      {"verify mode 8", sizeof(tagSSL_CTX_CREATE), VTDIC_TLS_RECORD_VERIFY_MODE, 8, nullptr,
       VTDIC_ERR_TLS_VERIFY_MODE, 0},
      {"verify mode 3", sizeof(tagSSL_CTX_CREATE), VTDIC_TLS_RECORD_VERIFY_MODE, 3, nullptr,
       VTDIC_OK, 0},
      {"CA file missing", sizeof(tagSSL_CTX_CREATE), VTDIC_TLS_RECORD_CA, 0, "/nonexistent.pem",
       VTDIC_ERR_TLS_CA_FILE, VTDIC_ERR_TLS_CA_FILE},
      {"CA file", sizeof(tagSSL_CTX_CREATE), VTDIC_TLS_RECORD_CA, 0, ca.c_str(), VTDIC_OK, 0},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.name);
    // A new record for each row keeps a result written by one case from being read as the result
    // of the next.
    tagSSL_CTX_CREATE record{};
    record.size = test.size;
    record.flags = test.flags;
    record.verifyMode = test.verifyMode;
    record.caFile = test.caFile;
    VDicomNet net(nullptr, kSecureTLS, 0);
    EXPECT_EQ(net.Initialize(nullptr, kSecureTLS, &record), test.expected);
    EXPECT_EQ(record.result, test.writtenBack);
    // A context stays only when it was set up; a CA that did not load still leaves one.
    EXPECT_EQ(net.GetCTX() != nullptr,
              test.expected == VTDIC_OK || test.expected == VTDIC_ERR_TLS_CA_FILE);
    // The same record is used a second time here, after Initialize has seen it. For the rows that
    // fail, the pointer is null and V_DicomFreeNet is called with it all the same.
    VDicomNet *flat = V_DicomCreateNetExt(nullptr, kSecureTLS, &record);
    EXPECT_EQ(flat != nullptr, test.expected == VTDIC_OK);
    V_DicomFreeNet(flat);
  }
}

// From 42 to 51 the tested results are the description plus 93, so 42 gives 135 and 48 gives 141.
// Later alerts share the code of a related one: 116, a required certificate that is missing, gives
// 135 like 42, and 120 gives 134 like 40. A description without a code gives 0, as do 255 and -1.
TEST(TlsAlerts, DescriptionsTakeTheirCodesAndLaterOnesTheNearest) {
  const struct {
    int description, result;
  } cases[] = {
      {0, 128},   {10, 129},  {20, 130},  {21, 131},  {22, 132},  {30, 133},  {40, 134},
      {42, 135},  {45, 138},  {48, 141},  {51, 144},  {60, 145},  {70, 146},  {71, 147},
      {80, 148},  {90, 149},  {100, 150}, {116, 135}, {109, 134}, {120, 134}, {113, 135},
      {41, 0},    {1, 0},     {255, 0},   {-1, 0},
  };
  for (const auto &test : cases)
    EXPECT_EQ(vtdic::net::AlertResult(test.description), test.result) << test.description;
}

TEST_F(Tls, CipherTablesAndModeChecks) {
  VDicomNet tls(nullptr, kSecureTLS);
  VDicomNet plain(nullptr, kSecurePlain);
  EXPECT_EQ(tls.GetSecureMode(), kSecureTLS);
  EXPECT_EQ(tls.GetTLSStatus(), VTDIC_TLS_NONE);
  EXPECT_EQ(tls.GetEncryptKeyLengthTLS(19), 168);
  EXPECT_EQ(tls.GetEncryptKeyLengthTLS(18), 56);
  EXPECT_EQ(tls.GetEncryptionAlgorithmTLS(18), 1);
  EXPECT_EQ(tls.GetEncryptionAlgorithmTLS(19), 2);
  EXPECT_EQ(tls.GetAuthenticationAlgorithmTLS(19), 32);
  EXPECT_EQ(tls.GetIntegrityAlgorithmTLS(18), 16);
  EXPECT_EQ(tls.GetKeyExchangeAlgorithmTLS(18), 64);
  EXPECT_EQ(tls.GetKeyExchangeAlgorithmTLS(17), 0);
  EXPECT_EQ(tls.GetMutualAuthKeyLengthTLS(0), 512);
  // The valid slots are 0 to 14, so 15 is the first one refused, and cipher 20 is refused as well.
  // The refused call on slot 0 must leave it untouched, which the later read of 0 from that slot
  // confirms.
  EXPECT_EQ(tls.SetCipherToIndexTLS(15, 18), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(tls.SetCipherToIndexTLS(0, 20), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(tls.SetCipherToIndexTLS(14, 17), VTDIC_OK);
  EXPECT_EQ(tls.GetCipherFromIndexTLS(14), 17);
  EXPECT_EQ(tls.GetCipherFromIndexTLS(0), 0);
  EXPECT_EQ(tls.GetCipherFromIndexTLS(15), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomGetEncryptKeyLengthTLS(&tls, 19), 168);

  // A plain connection: the TLS operations refuse, the stored settings work.
  EXPECT_EQ(plain.SetSLLMethodType(4), 4);
  EXPECT_EQ(plain.CTXSetOptions(0x01000000u), 0x01000000u);
  EXPECT_EQ(plain.GetCTX(), nullptr);
  EXPECT_EQ(plain.GetCiphersuiteTLS(), VTDIC_ERR_SECURE_MODE);
  EXPECT_EQ(plain.GetEncryptKeyLengthTLS(19), VTDIC_ERR_SECURE_MODE);
  EXPECT_EQ(plain.SetCipherToIndexTLS(0, 18), VTDIC_ERR_SECURE_MODE);
  EXPECT_EQ(plain.SetVerifyTLS(1, nullptr), VTDIC_ERR_SECURE_MODE);
  EXPECT_EQ(plain.GetTLSStatus(), VTDIC_ERR_SECURE_MODE);
  EXPECT_EQ(plain.SetServerCertificateTLS(Cert("srv.pem").c_str(), 1, nullptr),
            VTDIC_ERR_SECURE_MODE);
  // No error is stored although several operations were refused just before: a refusal for the
  // mode is only a return value. This holds while TLS is available; the fallback test at the end
  // expects an error here even for a plain connection.
  EXPECT_EQ(plain.GetErrorSecure(), 0u);
  // Setting a status does not get round the mode check, so the read that follows still refuses.
  // The secure-connected flag, in contrast, is stored and read back whatever the mode is.
  plain.SetTLSStatus(3);
  EXPECT_EQ(plain.GetTLSStatus(), VTDIC_ERR_SECURE_MODE);
  plain.SetIsSecureConnected(1);
  EXPECT_EQ(plain.GetIsSecureConnected(), 1u);
}

// The setter has to find a bad pair at load time, before any connection is made. A file that
// cannot be found is an argument error, while one that is found but does not parse, decrypt or
// match its key gives the bad certificate code.
TEST_F(Tls, CertificatesAndKeysLoadInEachForm) {
  struct Case {
    const char *name;
    std::string certificate, key;
    int fileType;
    const char *password; // given through the extended callback record, null for none
    int expected;
  };
  const Case cases[] = {
      {"PEM", Cert("srv.pem"), Cert("srv.key"), 1, nullptr, VTDIC_OK},
      {"DER", Cert("srv.der"), Cert("srv.key.der"), 2, nullptr, VTDIC_OK},
      {"EC", Cert("ec.pem"), Cert("ec.key"), 1, nullptr, VTDIC_OK},
      {"encrypted key", Cert("cli.pem"), Cert("cli-enc.key"), 1, TlsCertificates::kPassword,
       VTDIC_OK},
      {"encrypted key, wrong password", Cert("cli.pem"), Cert("cli-enc.key"), 1, "wrong",
       VTDIC_ERR_TLS_BAD_CERTIFICATE},
      {"encrypted key, no password", Cert("cli.pem"), Cert("cli-enc.key"), 1, nullptr,
       VTDIC_ERR_TLS_BAD_CERTIFICATE},
      {"key of another certificate", Cert("srv.pem"), Cert("cli.key"), 1, nullptr,
       VTDIC_ERR_TLS_BAD_CERTIFICATE},
      {"PEM read as DER", Cert("srv.pem"), Cert("srv.key"), 2, nullptr,
       VTDIC_ERR_TLS_BAD_CERTIFICATE},
      {"no key in the certificate file", Cert("srv.pem"), "", 1, nullptr,
       VTDIC_ERR_TLS_BAD_CERTIFICATE},
      {"certificate file missing", Cert("none.pem"), Cert("srv.key"), 1, nullptr,
       VTDIC_ERR_ARGUMENT},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.name);
    VDicomNet net(nullptr, kSecureTLS);
    std::string asked;
    // The user pointer refers to the string declared above, which therefore has to stay alive
    // until the certificate has been loaded. The record is registered only for rows with a
    // password, so the others show what happens when nobody answers the question.
    _DICOMNETCALLBACKEXT callbacks{sizeof callbacks, nullptr, &asked};
    if (test.password) {
      asked = test.password;
      // The lambda captures nothing, as it must to become a plain function pointer, and so the
      // password reaches it through the user pointer.
      callbacks.PrivateKeyPassword = [](VDicomNet *, char *buffer, int size, int, void *user) {
        const std::string &password = *static_cast<std::string *>(user);
        // Copies at most as many bytes as the buffer holds and returns that count without adding a
        // terminator. For the right password, with room enough, the count is 6.
        const int length = std::min<int>(size, int(password.size()));
        std::memcpy(buffer, password.data(), size_t(length));
        return length;
      };
      V_DicomSetCallbackExt(&net, &callbacks);
    }
    EXPECT_EQ(net.SetClientCertificateTLS(test.certificate.c_str(), test.fileType,
                                          test.key.empty() ? nullptr : test.key.c_str()),
              test.expected);
  }
  VDicomNet net(nullptr, kSecureTLS);
  EXPECT_EQ(net.SetServerCertificateTLS(nullptr, 1, nullptr), VTDIC_ERR_ARGUMENT);
}

// Both records carry the same function but different counters, so the counter that moves tells
// which user data was in force when the password was asked for.
TEST_F(Tls, ExtendedCallbackRecordCopiesTheFieldsItsSizeCovers) {
  VDicomNet net(nullptr, kSecureTLS);
  int first = 0, second = 0;
  const auto password = [](VDicomNet *, char *, int, int, void *user) {
    ++*static_cast<int *>(user);
    return 0;
  };
  _DICOMNETCALLBACKEXT full{sizeof full, password, &first};
  net.SetCallbackExt(&full);
  // The size ends exactly where userData begins, so the function is covered and the pointer to the
  // second counter is not. It must be ignored even though it is filled in.
  _DICOMNETCALLBACKEXT partial{uint32_t(offsetof(_DICOMNETCALLBACKEXT, userData)), password,
                               &second};
  net.SetCallbackExt(&partial);
  char buffer[8];
  EXPECT_EQ(net.OnPrivateKeyPassword(buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(first, 1); // the user data of the first record stayed
  EXPECT_EQ(second, 0);
}

struct HandshakeCase {
  const char *name;
  Side server, client;
  int serverReady, clientReady; // the first OnSecureLinkReady of each side
  int serverAlert, clientAlert; // a code each side must report through OnReceive (0: none)
};

// Deriving from Tls brings its SetUp and Listen to every case, so the start-up checks also run
// before each parameterised test.
class TlsHandshake : public Tls, public ::testing::WithParamInterface<HandshakeCase> {};

// Waits for both sides to report, compares the codes of the case, and only for a handshake that
// worked on both sides goes on to exchange PDUs.
TEST_P(TlsHandshake, EndsWithTheCodesOfTheCase) {
  const HandshakeCase &test = GetParam();
  Server server(kSecureTLS);
  Listen(server, test.server);
  Recorder client(kSecureTLS);
  ASSERT_EQ(Prepare(client, test.client), VTDIC_OK);
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  // The accepted connection does not exist until events have been pumped, so it is looked up anew
  // on each use and is null before then.
  const auto accepted = [&]() -> Recorder * {
    return server.clients.empty() ? nullptr : server.clients[0].get();
  };
  // Waiting for the ready calls alone would not be enough. In TLS 1.3 a client can finish its side
  // before the server has judged its certificate, so the alert may come after a successful ready
  // call and has to be waited for separately.
  const bool ended = PumpUntil([&] {
    return !client.ready.empty() && accepted() && !accepted()->ready.empty() &&
           (!test.serverAlert || Has(accepted()->errors, test.serverAlert)) &&
           (!test.clientAlert || Has(client.errors, test.clientAlert));
  });
  ASSERT_TRUE(ended) << "client ready " << client.ready.size() << ", errors "
                     << client.errors.size();
  EXPECT_EQ(client.ready[0], test.clientReady);
  EXPECT_EQ(accepted()->ready[0], test.serverReady);
  if (test.serverReady || test.clientReady)
    return;
  // A secure session both ways: TLS 1.3, no coded suite, PDUs in both directions.
  EXPECT_EQ(client.GetTLSStatus(), VTDIC_TLS_ESTABLISHED);
  EXPECT_EQ(client.GetIsSecureConnected(), 1u);
  EXPECT_STREQ(client.GetProtocolTLS(), "TLSv1.3");
  EXPECT_NE(client.GetCipherNameTLS(), nullptr);
  EXPECT_EQ(client.GetCiphersuiteTLS(), V_CIPHERSUITE_NONE);
  // A TLS record carries at most 16 KiB of data, so this 3 MiB PDU needs 192 records or more. It
  // must still arrive as one PDU, in a single receive.
  const Bytes big = Pdu(4, Bytes(3 * 1024 * 1024, 0x5A));
  const Bytes small = Pdu(5, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(big), VTDIC_OK);
  ASSERT_EQ(accepted()->Send(small), VTDIC_OK);
  ASSERT_TRUE(
      PumpUntil([&] { return accepted()->received.size() == 1 && client.received.size() == 1; }));
  EXPECT_EQ(accepted()->received[0], big);
  EXPECT_EQ(client.received[0], small);
  EXPECT_TRUE(client.errors.size() == 1 && accepted()->errors.size() == 1); // the PDUs only
}

// The case names become part of the test names, so they may hold only letters and digits. The four
// numbers after the sides are the server's and client's ready results, then their alerts. In
// ClientCertificateRequiredAndAbsent the client is ready with 0 while the server fails, because
// the client completes the TLS 1.3 handshake first. Both sides report the same alert, one having
// sent it and the other having read it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TlsHandshake,
    ::testing::Values(HandshakeCase{"ServerVerified", ServerSide(), VerifyingClient(), 0, 0, 0, 0},
                      HandshakeCase{"BothVerified",
                                    {Cert("srv.pem"), Cert("srv.key"), 1, Cert("ca.pem"), 3},
                                    {Cert("cli.pem"), Cert("cli.key"), 1, Cert("ca.pem"), 1},
                                    0,
                                    0,
                                    0,
                                    0},
                      HandshakeCase{"ServerInDer",
                                    {Cert("srv.der"), Cert("srv.key.der"), 2, "", 0},
                                    VerifyingClient(),
                                    0,
                                    0,
                                    0,
                                    0},
                      HandshakeCase{"ServerWithEcKey",
                                    {Cert("ec.pem"), Cert("ec.key"), 1, "", 0},
                                    VerifyingClient(),
                                    0,
                                    0,
                                    0,
                                    0},
                      HandshakeCase{"ClientCertificateRequiredAndAbsent",
                                    {Cert("srv.pem"), Cert("srv.key"), 1, Cert("ca.pem"), 3},
                                    VerifyingClient(),
                                    VTDIC_ERR_TLS_SESSION,
                                    0,
                                    VTDIC_ERR_TLS_BAD_CERTIFICATE,
                                    VTDIC_ERR_TLS_BAD_CERTIFICATE},
                      HandshakeCase{"WrongCa",
                                    ServerSide(),
                                    {"", "", 1, Cert("other-ca.pem"), 1},
                                    VTDIC_ERR_TLS_SESSION,
                                    VTDIC_ERR_TLS_SESSION,
                                    VTDIC_ERR_TLS_UNKNOWN_CA,
                                    VTDIC_ERR_TLS_UNKNOWN_CA},
                      HandshakeCase{"ExpiredServerCertificate",
                                    {Cert("expired.pem"), Cert("srv.key"), 1, "", 0},
                                    VerifyingClient(),
                                    VTDIC_ERR_TLS_SESSION,
                                    VTDIC_ERR_TLS_SESSION,
                                    VTDIC_ERR_TLS_CERTIFICATE_EXPIRED,
                                    VTDIC_ERR_TLS_CERTIFICATE_EXPIRED}),
    [](const auto &info) { return std::string(info.param.name); });

// Sends a PDU from inside OnConnect, before the handshake has even begun.
class EarlySender : public Recorder {
public:
  EarlySender() : Recorder(kSecureTLS) {}
  void OnConnect(int error) override {
    Recorder::OnConnect(error);
    queued = Send(Pdu(4, Bytes(500, 0x11)));
  }
  // Starts at -1 so that a callback that never ran cannot be taken for a successful Send.
  int queued = -1;
};

TEST_F(Tls, PdusQueuedBeforeTheHandshakeAndSeveralInOneRecordAllArrive) {
  Server server(kSecureTLS);
  Listen(server, ServerSide());
  // This client is not passed through Prepare, so it names no CA and brings no certificate, and it
  // connects with what its constructor set up.
  EarlySender client;
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil(
      [&] { return !server.clients.empty() && server.clients[0]->received.size() == 1; }));
  EXPECT_EQ(client.queued, VTDIC_OK);
  EXPECT_EQ(server.clients[0]->received[0], Pdu(4, Bytes(500, 0x11)));
  // Three PDUs in one write become one TLS record: after the first is taken, the other two
  // wait inside the session, where no socket event announces them.
  const Bytes first = Pdu(4, Bytes(10, 1)), second = Pdu(4, Bytes(20, 2)),
              third = Pdu(5, {0, 0, 0, 0});
  Bytes together = Cat({first, second, third});
  ASSERT_EQ(client.Send(together), VTDIC_OK);
  // The count of four is the early PDU plus the three sent together. If the receiver waited for
  // the socket after each PDU, the last ones would stay in the session and this would time out.
  ASSERT_TRUE(PumpUntil([&] { return server.clients[0]->received.size() == 4; }));
  EXPECT_EQ(server.clients[0]->received[1], first);
  EXPECT_EQ(server.clients[0]->received[2], second);
  EXPECT_EQ(server.clients[0]->received[3], third);
}

TEST_F(Tls, CloseSendsCloseNotifyAndThePeerSeesAnOrderlyEnd) {
  Server server(kSecureTLS);
  Listen(server, ServerSide());
  Recorder client(kSecureTLS);
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] {
    return !client.ready.empty() && !server.clients.empty() && !server.clients[0]->ready.empty();
  }));
  const Bytes last = Pdu(6, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(last), VTDIC_OK);
  // Closing straight after Send, with no pumping between them, checks that data already accepted
  // for sending is delivered before the end of the session.
  client.Close();
  EXPECT_EQ(client.GetTLSStatus(), VTDIC_TLS_NONE);
  ASSERT_TRUE(PumpUntil([&] { return !server.closes.empty(); }));
  EXPECT_EQ(server.closes[0].error, VTDIC_OK);
  EXPECT_EQ(server.closes[0].connection, server.clients[0].get());
  ASSERT_EQ(server.clients[0]->received.size(), 1u);
  EXPECT_EQ(server.clients[0]->received[0], last);
  // The same object connects again with a fresh handshake.
  client.ready.clear();
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !client.ready.empty(); }));
  EXPECT_EQ(client.ready[0], VTDIC_OK);
}

TEST_F(Tls, OneThreadHoldsAHundredSessionsAtOnce) {
  constexpr int kClients = 100;
  Server server(kSecureTLS);
  int served = 0;
  server.onClientCreated = [&served](Recorder &accepted) {
    EXPECT_EQ(Prepare(accepted, ServerSide()), VTDIC_OK);
    // Echoes each PDU to its sender. The reference to the accepted connection stays valid because
    // the callback is stored in that very object, and the counter outlives the pumping below.
    accepted.onReceive = [&accepted, &served](int error, const Bytes &pdu) {
      if (!error && accepted.Send(pdu) == VTDIC_OK)
        ++served;
    };
  };
  ASSERT_EQ(server.Listen("127.0.0.1", 0, kClients), VTDIC_OK);
  std::vector<std::unique_ptr<Recorder>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Recorder>(kSecureTLS));
    ASSERT_EQ(Prepare(*clients.back(), VerifyingClient()), VTDIC_OK);
    ASSERT_EQ(clients.back()->Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  }
  // Every PDU is queued while its connection is still being made.
  for (int i = 0; i < kClients; ++i)
    ASSERT_EQ(clients[i]->Send(Pdu(4, Bytes(100 + i, uint8_t(i)))), VTDIC_OK);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto &client) { return client->received.size() == 1; });
      },
      60s));
  EXPECT_EQ(served, kClients);
  EXPECT_EQ(server.clients.size(), size_t(kClients));
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(clients[i]->ready, std::vector<int>{VTDIC_OK});
    EXPECT_EQ(clients[i]->received[0], Pdu(4, Bytes(100 + i, uint8_t(i))));
  }
}

// Ports for the openssl peers, from the range these tests may use, apart per process.
uint16_t PeerPort(int index) { return uint16_t(22000 + (getpid() % 300) * 3 + index); }

// Our client against openssl s_server offering only a suite we do not: the peer refuses with
// handshake_failure, which our client reports.
TEST_F(Tls, RawServerRefusalGivesItsAlertCode) {
  const uint16_t port = PeerPort(0);
  // The peer is held to TLS 1.2 and one pre-shared-key suite, which leaves no suite in common. It
  // also stops after one accepted connection, so the first attempt that connects is the one whose
  // handshake is judged.
  PeerProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                      "-cert", Cert("srv.pem"), "-key", Cert("srv.key"), "-naccept", "1", "-tls1_2",
                      "-cipher", "PSK-AES128-CBC-SHA", "-psk", "0102030405"},
                     Certificates().Folder() + "/s_server.log", true);
  ASSERT_TRUE(server.Started());
  // The peer needs a moment to listen: refused attempts are repeated.
  Recorder client(kSecureTLS);
  bool connected = false;
  // Up to 100 attempts with 50 ms between them allow the peer about five seconds to start. The
  // list of connect results is emptied each time so that entry 0 belongs to the current attempt.
  for (int attempt = 0; attempt < 100 && !connected; ++attempt) {
    client.connects.clear();
    ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
    ASSERT_TRUE(PumpUntil([&] { return !client.connects.empty(); }));
    connected = client.connects[0] == VTDIC_OK;
    if (!connected)
      PumpFor(50ms);
  }
  ASSERT_TRUE(connected) << server.Output();
  ASSERT_TRUE(PumpUntil([&] {
    return !client.ready.empty() && Has(client.errors, VTDIC_ERR_TLS_HANDSHAKE_FAILURE);
  })) << server.Output();
  EXPECT_EQ(client.ready[0], VTDIC_ERR_TLS_SESSION);
  EXPECT_FALSE(client.IsActivated());         // the failed session closed its connection
  EXPECT_FALSE(Has(client.errors, VTDIC_OK)); // never an empty receive that looks fine
}

struct RawClientCase {
  const char *name;
  const char *clientOptions; // of openssl s_client
  int alert;                 // the code our server reports for the alert it sends
  const char *peerSees;      // in the peer's output
};

// openssl s_client set up so that our server refuses it: our server reports the alert it sends
// and the peer reads the same alert.
TEST_F(Tls, OurServerSendsItsAlertToARawClient) {
  const RawClientCase cases[] = {
      {"protocol too old", "-tls1 -cipher 'DEFAULT:@SECLEVEL=0'", VTDIC_ERR_TLS_PROTOCOL_VERSION,
       "alert protocol version"},
      {"no shared cipher", "-tls1_2 -cipher 'ADH-AES128-SHA:@SECLEVEL=0'",
       VTDIC_ERR_TLS_HANDSHAKE_FAILURE, "alert handshake failure"},
  };
  for (const RawClientCase &test : cases) {
    SCOPED_TRACE(test.name);
    Server server(kSecureTLS);
    Listen(server, ServerSide());
    // A shell is needed for the quoted cipher string and the redirected input, and exec replaces
    // it with openssl, so the process being watched is the client itself. Empty input keeps
    // s_client from waiting for something to send.
    PeerProcess client(
        {"sh", "-c",
         "exec openssl s_client -connect 127.0.0.1:" + std::to_string(server.Port()) + " " +
             test.clientOptions + " </dev/null"},
        Certificates().Folder() + "/s_client.log");
    ASSERT_TRUE(client.Started());
    // The refusal ends the handshake in Accept itself when the peer's hello came first
    // (Accept gives 152), or in a later event.
    const auto accepted = [&]() -> Recorder * {
      return !server.clients.empty()   ? server.clients[0].get()
             : !server.refused.empty() ? server.refused[0].get()
                                       : nullptr;
    };
    // The client must have finished as well, since its output is searched below and the alert text
    // might not have been written yet.
    ASSERT_TRUE(PumpUntil([&] {
      return accepted() && !accepted()->ready.empty() && client.Finished();
    })) << client.Output();
    // A connection found in the refused list must have failed inside Accept, and one in the client
    // list must have been accepted normally. Either order of events is correct, so the expected
    // result follows from where the connection ended up.
    EXPECT_EQ(server.acceptResults[0], server.refused.empty() ? VTDIC_OK : VTDIC_ERR_TLS_HANDSHAKE);
    EXPECT_EQ(accepted()->ready[0], VTDIC_ERR_TLS_SESSION);
    EXPECT_TRUE(Has(accepted()->errors, test.alert));
    EXPECT_FALSE(accepted()->IsActivated());
    EXPECT_NE(client.Output().find(test.peerSees), std::string::npos) << client.Output();
  }
}

TEST_F(Tls, WithoutTlsTheModeFallsBackToPlain) {
  // The switch applies to the whole process, so the values are read into locals while it is off
  // and compared only after it is on again. That way the tests that follow find TLS available
  // whatever the comparisons say.
  vtdic::net::SetTlsAvailable(false);
  VDicomNet net(nullptr, kSecureTLS);
  const uint32_t mode = net.GetSecureMode();
  const uint32_t error = net.GetErrorSecure();
  VDicomNet plain(nullptr, kSecurePlain);
  const uint32_t plainError = plain.GetErrorSecure();
  vtdic::net::SetTlsAvailable(true);
  EXPECT_EQ(mode, kSecurePlain);
  EXPECT_EQ(error, uint32_t{VTDIC_ERR_TLS_NOT_LOADED});
  EXPECT_EQ(plainError, uint32_t{VTDIC_ERR_TLS_NOT_LOADED});
  // Checked after TLS is back on: an object created without it stays plain and does not gain a
  // context later.
  EXPECT_EQ(net.GetCTX(), nullptr);
}

} // namespace
