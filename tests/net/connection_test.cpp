// Connections on 127.0.0.1: opening, accepting, closing, the send queue and its reports, the
// PDU reader, and what notifications may do to their own connection.
#include <gtest/gtest.h>

#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <thread>

#include "net_peers.h"

namespace {

using namespace std::chrono_literals;

// Fixture for tests that mostly keep both ends of a connection on the test's own thread. Nothing
// moves between the ends until that thread pumps, so each expectation on a notification follows a
// wait, and state checked straight after a call is what the call itself left behind.
class Connection : public ::testing::Test {
protected:
  // Runs before each test, also after one that has shut the library down. A repeated StartUp
  // returns VTDIC_OK, so the order of the tests does not matter.
  void SetUp() override { ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK); }

  // A server on a port the kernel chose, and a client connected to it and accepted.
  void Open(Server &server, Recorder &client) {
    // Port 0 lets the kernel pick a free port, so tests running side by side do not collide. The
    // real number is read back through Port().
    ASSERT_EQ(server.Listen("127.0.0.1", 0, 16), VTDIC_OK);
    ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
    // Both conditions are needed: a TCP connect can complete on the client while the connection
    // still waits in the listener's backlog, and the tests go on to use server.clients[0].
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnected() && server.clients.size() == 1; }));
  }
};

TEST_F(Connection, NothingWorksBeforeStartUpOrAfterShutDown) {
  // Undoes the StartUp of the fixture, so that every call below meets a library that is not
  // running.
  VDicomNet::ShutDown();
  Recorder net;
  char address[VTDIC_NET_ADDRESS_SIZE];
  EXPECT_EQ(net.Connect("127.0.0.1", 0, "127.0.0.1", 9), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(net.Listen("127.0.0.1", 0, 1), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(net.Accept(&net), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(net.GetHostInfo(address, nullptr), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(net.GetPeerInfo(address, nullptr), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(net.Send({1, 0, 0, 0, 0, 0}), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(VDicomNet::PumpEvents(0), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(VDicomNet::QuitEvents(nullptr), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  // The second call in a row succeeds as well: starting what is already started is no error.
  EXPECT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  EXPECT_EQ(VDicomNet::PumpEvents(0), VTDIC_OK);
}

TEST_F(Connection, ConnectListenAcceptAndClose) {
  Server server;
  Recorder client;
  Open(server, client);
  EXPECT_EQ(client.connects, std::vector<int>{0});
  EXPECT_EQ(server.accepts, std::vector<int>{0});
  Recorder &accepted = *server.clients[0];
  EXPECT_EQ(accepted.GetServer(), &server);
  EXPECT_EQ(server.GetClientCount(), 1u);
  EXPECT_EQ(server.GetClient(0), &accepted);
  EXPECT_EQ(server.GetClient(1), nullptr);
  EXPECT_TRUE(server.IsConnected());
  EXPECT_TRUE(accepted.IsConnected());
  EXPECT_FALSE(client.IsAssociated());

  char address[VTDIC_NET_ADDRESS_SIZE];
  uint16_t port = 0, peerPort = 0;
  ASSERT_EQ(client.GetHostInfo(address, &port), VTDIC_OK);
  EXPECT_STREQ(address, "127.0.0.1");
  ASSERT_EQ(accepted.GetPeerInfo(address, &peerPort), VTDIC_OK);
  EXPECT_STREQ(address, "127.0.0.1");
  // The two ends describe the same connection, so the client's local port is the peer port seen by
  // the accepted side.
  EXPECT_EQ(peerPort, port);
  // Either output may be null when the caller wants only the other one.
  ASSERT_EQ(client.GetPeerInfo(nullptr, &peerPort), VTDIC_OK);
  EXPECT_EQ(peerPort, server.Port());
  // Without a socket: the address of this host's name, the port left as it was.
  Recorder idle;
  uint16_t untouched = 4242;
  address[0] = '\0';
  ASSERT_EQ(idle.GetHostInfo(address, &untouched), VTDIC_OK);
  EXPECT_EQ(untouched, 4242);
  // Three dots mean a dotted IPv4 address. The text itself depends on the machine, so only its
  // form is checked.
  EXPECT_EQ(std::count(address, address + std::strlen(address), '.'), 3) << address;

  EXPECT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_ERR_ALREADY_OPEN);
  EXPECT_EQ(server.Listen("127.0.0.1", 0, 1), VTDIC_ERR_ALREADY_OPEN);
  EXPECT_EQ(server.Accept(nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(server.Accept(&accepted), VTDIC_ERR_NOT_CONNECTED); // already has a socket
  EXPECT_EQ(client.Send(Bytes{}), VTDIC_ERR_ARGUMENT);
  // A listener counts as connected and activated, yet it has no peer to send to.
  EXPECT_EQ(server.Send({5, 0, 0, 0, 0, 4, 0, 0, 0, 0}), VTDIC_ERR_NOT_CONNECTED);

  // Closing raises nothing on the side that closes; the server hears of its client's end.
  client.Close();
  EXPECT_FALSE(client.IsActivated());
  client.Close();
  ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 0; }));
  EXPECT_TRUE(client.closes.empty());
  ASSERT_EQ(server.closes.size(), 1u);
  EXPECT_EQ(server.closes[0].error, 0);
  // The close is reported to the server and names the accepted connection. The accepted object
  // gets no report of its own, as the next line checks.
  EXPECT_EQ(server.closes[0].connection, &accepted);
  EXPECT_TRUE(accepted.closes.empty());
  EXPECT_FALSE(accepted.IsConnected());
  EXPECT_TRUE(server.IsConnected());
  EXPECT_EQ(accepted.GetPeerInfo(address, nullptr), VTDIC_ERR_NOT_CONNECTED);
}

// Connect only starts the attempt and returns VTDIC_OK. The refusal comes later as the error of
// the connect notification, and no close follows because the connection never opened.
TEST_F(Connection, RefusedConnectIsReportedAndLeavesTheObjectIdle) {
  Server probe; // a port that was free a moment ago and has no listener now
  ASSERT_EQ(probe.Listen("127.0.0.1", 0, 1), VTDIC_OK);
  const uint16_t port = probe.Port();
  probe.Close();
  Recorder client;
  ASSERT_EQ(client.Connect(nullptr, 0, "127.0.0.1", port), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !client.connects.empty(); }));
  EXPECT_EQ(client.connects, std::vector<int>{35});
  EXPECT_FALSE(client.IsActivated());
  EXPECT_TRUE(client.closes.empty());
}

TEST_F(Connection, QueuedPdusLeaveInOrderEachReportedOnce) {
  Server server;
  Recorder client;
  Open(server, client);
  const Bytes big = Pdu(4, Bytes(3 * 1024 * 1024, 0x44)); // needs many socket writes
  const Bytes small = Pdu(5, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(big), VTDIC_OK);
  // The queue still holds every byte because Send does not write before the pump runs. The count
  // includes the 6-byte header: 3 * 1024 * 1024 + 6 = 3145734.
  EXPECT_EQ(client.GetQueueSend(), big.size());
  ASSERT_EQ(client.Send(small), VTDIC_OK);
  EXPECT_EQ(client.GetQueueSend(), big.size() + small.size());
  Recorder &accepted = *server.clients[0];
  ASSERT_TRUE(PumpUntil([&] { return accepted.received.size() == 2; }));
  EXPECT_EQ(accepted.received[0], big);
  EXPECT_EQ(accepted.received[1], small);
  // One report for each PDU, however many socket writes it took, and its length is that of the
  // whole PDU.
  ASSERT_EQ(client.sends.size(), 2u);
  EXPECT_EQ(client.sends[0].type, 4);
  EXPECT_EQ(client.sends[0].length, big.size());
  EXPECT_EQ(client.sends[1].type, 5);
  EXPECT_EQ(client.sends[1].length, small.size());
  EXPECT_EQ(client.GetQueueSend(), 0u);
}

TEST_F(Connection, DebugModeSwitchesToExtendedReports) {
  Server server;
  Recorder client;
  Open(server, client);
  EXPECT_EQ(client.SetDebugMode(0), 0u);
  // Returns the mode that was set before, 0 from the line above, and not the new 7.
  EXPECT_EQ(client.SetDebugMode(7), 0u);
  const Bytes release = Pdu(5, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(release), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !client.extendedSends.empty(); }));
  // The extended report replaces the plain one; a PDU is not reported through both.
  EXPECT_TRUE(client.sends.empty());
  const _DICOMNETDEBUGINFOONSEND &report = client.extendedSends[0];
  EXPECT_EQ(report.size, sizeof report);
  EXPECT_EQ(report.error, 0u);
  EXPECT_EQ(report.pduType, 5);
  // 6 bytes of header and 4 of body.
  EXPECT_EQ(report.length, 10u);
}

TEST_F(Connection, PduReaderTakesSplitPdusAndDropsOneCutByTheClose) {
  Server server;
  Recorder client;
  Open(server, client);
  Recorder &accepted = *server.clients[0];
  const Bytes pdu = Pdu(7, {0, 0, 2, 1});
  for (size_t i = 0; i < pdu.size(); ++i) { // one byte at a time
    // Send takes bytes as they are and does not ask for a whole PDU, which lets the test cut one
    // anywhere. The short pump after each byte gives it time to travel alone.
    ASSERT_EQ(client.Send({pdu[i]}), VTDIC_OK);
    PumpFor(2ms);
  }
  ASSERT_TRUE(PumpUntil([&] { return accepted.received.size() == 1; }));
  EXPECT_EQ(accepted.received[0], pdu);
  // The peer goes away in the middle of the next PDU: nothing is reported but the close.
  const Bytes next = Pdu(4, Bytes(100, 1));
  // The whole PDU has 106 bytes. These 56 are the header and the first 50 bytes of the body, so
  // the reader knows the length and is waiting for the other 50.
  const Bytes half(next.begin(), next.begin() + 56);
  ASSERT_EQ(client.Send(half), VTDIC_OK);
  PumpFor(20ms);
  client.Close();
  ASSERT_TRUE(PumpUntil([&] { return !server.closes.empty(); }));
  EXPECT_EQ(accepted.received.size(), 1u);
  // The single 0 belongs to the complete PDU; the cut one adds neither an error nor data.
  EXPECT_EQ(accepted.errors, std::vector<int>{0});
}

TEST_F(Connection, OverLongPduIsReportedAndSkippedKeepingTheStream) {
  Server server;
  Recorder client;
  Open(server, client);
  Recorder &accepted = *server.clients[0];
  // The body has 307200 bytes. The reader must still step over all of them, since the next header
  // can only be found by counting the length to its end.
  const Bytes huge = Pdu(1, Bytes(300 * 1024, 0x20)); // over the A-ASSOCIATE limit
  const Bytes next = Pdu(5, {0, 0, 0, 0});
  ASSERT_EQ(client.Send(huge), VTDIC_OK);
  ASSERT_EQ(client.Send(next), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return accepted.received.size() == 1; }));
  // Two notifications but one stored PDU: the first carries the error, the second is the small PDU
  // read from the right boundary.
  EXPECT_EQ(accepted.errors, (std::vector<int>{VTDIC_ERR_PDU_TOO_LONG, 0}));
  EXPECT_EQ(accepted.received[0], next);
}

TEST_F(Connection, CloseSendsWhatIsQueuedFirst) {
  Server server;
  Recorder client;
  Open(server, client);
  const Bytes a = Pdu(4, Bytes(1000, 1)), b = Pdu(4, Bytes(2000, 2)), c = Pdu(6, {0, 0, 0, 0});
  for (const Bytes *pdu : {&a, &b, &c})
    ASSERT_EQ(client.Send(*pdu), VTDIC_OK);
  client.Close(); // nothing pumped: the bytes are still in the queue
  Recorder &accepted = *server.clients[0];
  ASSERT_TRUE(PumpUntil([&] { return !server.closes.empty(); }));
  // No further wait is needed: the server learns of the close only after the bytes before it have
  // been read, here 1006 + 2006 + 10.
  ASSERT_EQ(accepted.received.size(), 3u);
  EXPECT_EQ(accepted.received[2], c);
  // The bytes went out during Close, which raises nothing on its own side, so there are no send
  // reports.
  EXPECT_TRUE(client.sends.empty());
}

TEST_F(Connection, SendToAClosedPeerFailsOnceWithoutSignal) {
  // Reports the failure and tries to send again from inside the report.
  class Sender : public Recorder {
  public:
    // Records the report first, then tries again, so the list of failures would also show a second
    // report caused by the retry.
    void OnSend(int error, uint8_t type, uint32_t length) override {
      Recorder::OnSend(error, type, length);
      if (error)
        retry = Send(Pdu(4, {1, 2}));
    }
    // Stays -1 if no failure was ever reported, which the expected 36 tells apart from a result of
    // Send.
    int retry = -1;
  };
  Server server;
  Sender client;
  Open(server, client);
  server.clients[0]->Close();
  // Two PDUs queued before the client hears of the close: the peer answers the first with a
  // reset, the second cannot go. SIGPIPE would end the test process here.
  const Bytes chunk = Pdu(4, Bytes(1000, 3));
  ASSERT_EQ(client.Send(chunk), VTDIC_OK);
  ASSERT_EQ(client.Send(chunk), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return !client.closes.empty(); }));
  // Pumps on after the close, to catch a late second failure report.
  PumpFor(20ms);
  std::vector<int> failures;
  for (const SendReport &report : client.sends)
    if (report.error)
      failures.push_back(report.error);
  EXPECT_EQ(failures, std::vector<int>{36});
  // Inside the report the connection already counts as failed: Send returns the error at once and
  // queues nothing that would be reported again.
  EXPECT_EQ(client.retry, 36);
  EXPECT_FALSE(client.IsActivated());
}

TEST_F(Connection, ClosingAServerClosesItsAcceptedConnections) {
  Server server;
  Recorder a, b;
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 16), VTDIC_OK);
  ASSERT_EQ(a.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_EQ(b.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 2; }));
  // The accepted objects belong to the test's list and outlive this call. They lose their socket
  // and their link to the server, but stay valid to inspect.
  server.Close();
  EXPECT_FALSE(server.IsActivated());
  for (auto &accepted : server.clients) {
    EXPECT_FALSE(accepted->IsActivated());
    EXPECT_EQ(accepted->GetServer(), nullptr);
  }
  ASSERT_TRUE(PumpUntil([&] { return a.closes.size() == 1 && b.closes.size() == 1; }));
  // On a connecting object the notification names the object itself, unlike on a server, where it
  // names the accepted connection.
  EXPECT_EQ(a.closes[0].connection, &a);
  EXPECT_TRUE(server.closes.empty());
}

TEST_F(Connection, ListenerWaitsForAcceptWithoutRepeatingOnAccept) {
  // Adds nothing to Recorder. Unlike Server, it leaves the connection pending when the accept
  // notification comes, so the test decides when to call Accept.
  class Lazy : public Recorder {};
  Lazy server;
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 16), VTDIC_OK);
  uint16_t port = 0;
  server.GetHostInfo(nullptr, &port);
  Recorder first, second;
  ASSERT_EQ(first.Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
  ASSERT_EQ(second.Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
  PumpFor(100ms);
  EXPECT_EQ(server.accepts.size(), 1u); // not once per round while nobody accepts
  Recorder accepted;
  // Accepting one connection arms the notification again. The second client is still in the
  // backlog, so it is announced next.
  ASSERT_EQ(server.Accept(&accepted), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.accepts.size() == 2; }));
  Recorder late;
  EXPECT_EQ(server.Accept(&late), VTDIC_OK);
  Recorder none;
  // Two clients connected and two were accepted, so the backlog is empty and Accept returns
  // instead of waiting.
  EXPECT_EQ(server.Accept(&none), VTDIC_ERR_WOULD_BLOCK);
  EXPECT_EQ(server.GetClientCount(), 2u);
}

TEST_F(Connection, NotificationsMayCloseOrDeleteTheirConnection) {
  Server server;
  server.onClientCreated = [](Recorder &accepted) {
    accepted.onReceive = [&accepted](int, const Bytes &pdu) {
      if (pdu.size() > 0 && pdu[0] == 7)
        accepted.Close(); // inside OnReceive, with more PDUs in the socket behind it
    };
  };
  // Deletes itself inside its own OnClose.
  class SelfDeleting : public Recorder {
  public:
    explicit SelfDeleting(bool &deleted) : m_deleted(deleted) {}
    // The flag is a reference to a local of the test, so it can still be read after the object is
    // gone. It is set before the delete because no member may be touched afterwards.
    void OnClose(int, VDicomNet *) override {
      m_deleted = true;
      delete this;
    }

  private:
    bool &m_deleted;
  };
  bool deleted = false;
  // On the heap because it deletes itself; the test must not delete it or use it once deleted is
  // true.
  auto *client = new SelfDeleting(deleted);
  Open(server, *client);
  Recorder &accepted = *server.clients[0];
  for (uint8_t type : {5, 7, 6, 6})
    ASSERT_EQ(client->Send(Pdu(type, {0, 0, 0, 0})), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return deleted; }));
  // Types 5 and 7 arrive, and 7 closes the connection. The two PDUs of type 6 behind it are never
  // delivered.
  EXPECT_EQ(accepted.received.size(), 2u);
  EXPECT_FALSE(accepted.IsActivated());
  // Further rounds, in which any event still pending for the deleted or closed objects would show
  // itself.
  PumpFor(20ms);
}

TEST_F(Connection, AServerMayCloseItselfWhenAClientCloses) {
  Server server;
  Recorder a, b;
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 16), VTDIC_OK);
  ASSERT_EQ(a.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_EQ(b.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 2; }));
  // The sink that reports the close goes with the server, inside the notification.
  server.onClose = [&server](VDicomNet *) { server.Close(); };
  a.Close();
  ASSERT_TRUE(PumpUntil([&] { return !server.IsActivated(); }));
  // Only a's close is reported. Closing b's connection from inside the notification raises no
  // second one.
  EXPECT_EQ(server.closes.size(), 1u);
  for (auto &accepted : server.clients)
    EXPECT_FALSE(accepted->IsActivated());
  ASSERT_TRUE(PumpUntil([&] { return !b.closes.empty(); }));
}

TEST_F(Connection, AReadAskedForInsideANotificationWaitsForItsEnd) {
  Server server;
  std::vector<std::string> order;
  server.onClientCreated = [&order](Recorder &accepted) {
    accepted.onReceive = [&order](int, const Bytes &pdu) {
      order.push_back("begin " + std::to_string(pdu[0]));
      if (pdu[0] == 5)
        PumpFor(50ms); // the next PDU is waiting in the socket meanwhile
      order.push_back("end " + std::to_string(pdu[0]));
    };
  };
  Recorder client;
  Open(server, client);
  ASSERT_EQ(client.Send(Pdu(5, {0, 0, 0, 0})), VTDIC_OK);
  ASSERT_EQ(client.Send(Pdu(6, {0, 0, 0, 0})), VTDIC_OK);
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<std::string>{"begin 5", "end 5", "begin 6", "end 6"}));
}

TEST_F(Connection, EventDescriptorWakesAnApplicationLoopAndQuitEndsAPump) {
  const int descriptor = VDicomNet::GetEventDescriptor();
  ASSERT_GE(descriptor, 0);
  // An application loop that waits on the descriptor and pumps without waiting gets everything.
  Server server;
  Recorder client;
  ASSERT_EQ(server.Listen("127.0.0.1", 0, 4), VTDIC_OK);
  ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", server.Port()), VTDIC_OK);
  // Sent before the connection is open: the PDU waits in the queue and leaves once the connect
  // completes.
  ASSERT_EQ(client.Send(Pdu(5, {0, 0, 0, 0})), VTDIC_OK);
  // The bound of 200 rounds keeps a descriptor that is always ready from spinning for ever. One
  // that misses an event fails the poll below after 2 seconds.
  for (int round = 0;
       round < 200 && (server.clients.empty() || server.clients[0]->received.empty()); ++round) {
    pollfd ready{descriptor, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 2000), 1) << "round " << round;
    EXPECT_EQ(VDicomNet::PumpEvents(0), VTDIC_OK);
  }
  ASSERT_EQ(server.clients.size(), 1u);
  EXPECT_EQ(server.clients[0]->received.size(), 1u);
  // With everything delivered the descriptor is quiet.
  pollfd quiet{descriptor, POLLIN, 0};
  // A result of 0 is a timeout. A descriptor still readable here would make an application loop
  // run without pause.
  EXPECT_EQ(poll(&quiet, 1, 50), 0);
  client.Close();
  server.Close();

  EXPECT_EQ(VDicomNet::PumpEvents(0), VTDIC_OK);
  EXPECT_EQ(VDicomNet::QuitEvents(nullptr), VTDIC_OK);
  // The quit request was made before this pump started and is kept until one picks it up. 2 is the
  // result that tells a quit from an ordinary return.
  EXPECT_EQ(VDicomNet::PumpEvents(0xFFFFFFFFu), 2); // returns at once
  EXPECT_EQ(VDicomNet::PumpEvents(0), VTDIC_OK);    // the request was used up

  // Another thread ends a pump that would wait without limit.
  void *loop = VDicomNet::GetEventLoop();
  std::thread stopper([loop] {
    std::this_thread::sleep_for(50ms);
    VDicomNet::QuitEvents(loop);
  });
  EXPECT_EQ(VDicomNet::PumpEvents(0xFFFFFFFFu), 2);
  stopper.join();
}

TEST_F(Connection, ConnectionsLeftOpenCloseWhenTheirThreadEnds) {
  Server server;
  Recorder client;
  // The thread that opens connections owns them, and its end closes them. Joining first means the
  // checks below read objects no other thread is using.
  std::thread owner([&] {
    Open(server, client);
    client.Send(Pdu(5, {0, 0, 0, 0})); // still queued when the thread ends
  });
  owner.join();
  EXPECT_FALSE(server.IsActivated());
  EXPECT_FALSE(client.IsActivated());
  ASSERT_EQ(server.clients.size(), 1u);
  EXPECT_FALSE(server.clients[0]->IsActivated());
  EXPECT_TRUE(client.closes.empty());
  // Connect succeeds even though the result is not awaited. The object now belongs to the loop of
  // the test's thread.
  EXPECT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", 9), VTDIC_OK); // the object is reusable
  client.Close();
}

// One server thread serves 200 clients at once: each sends a PDU and waits for its echo.
TEST_F(Connection, OneThreadServesTwoHundredClients) {
  constexpr int kClients = 200;
  // Both are plain variables, written by the server thread before it sets ready and read here only
  // after ready is seen. That order is what makes the access free of a race.
  uint16_t port = 0;
  void *serverLoop = nullptr;
  std::atomic<bool> ready{false};
  std::atomic<int> served{0};
  std::thread serverThread([&] {
    // Created, pumped and closed on this thread, so its loop serves all the accepted connections.
    Server server;
    server.onClientCreated = [&](Recorder &accepted) {
      accepted.onReceive = [&accepted, &served](int error, const Bytes &pdu) {
        if (!error && accepted.Send(pdu) == VTDIC_OK)
          ++served;
      };
    };
    if (server.Listen("127.0.0.1", 0, kClients) != VTDIC_OK)
      return;
    port = server.Port();
    serverLoop = VDicomNet::GetEventLoop();
    ready = true;
    // A timeout of one second merely starts the next round; only the quit request from the test
    // thread ends the loop.
    while (VDicomNet::PumpEvents(1000) != 2) {
    }
    server.Close();
  });
  while (!ready)
    std::this_thread::sleep_for(1ms);

  std::vector<std::unique_ptr<Recorder>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Recorder>());
    ASSERT_EQ(clients.back()->Connect("127.0.0.1", 0, "127.0.0.1", port), VTDIC_OK);
  }
  // Waits until all the connections are open at the same time before the first PDU is sent.
  ASSERT_TRUE(PumpUntil([&] {
    for (auto &client : clients)
      if (!client->IsConnected())
        return false;
    return true;
  }));
  // Size and fill both depend on i: client 0 sends 100 bytes of 0, client 199 sends 299 bytes of
  // 199. An echo delivered to the wrong client cannot match.
  for (int i = 0; i < kClients; ++i)
    ASSERT_EQ(clients[i]->Send(Pdu(4, Bytes(100 + i, uint8_t(i)))), VTDIC_OK);
  // Kept in a variable so that the server thread is stopped and joined before a failed check
  // leaves the test.
  const bool echoed = PumpUntil([&] {
    for (auto &client : clients)
      if (client->received.size() != 1)
        return false;
    return true;
  });
  VDicomNet::QuitEvents(serverLoop);
  serverThread.join();
  ASSERT_TRUE(echoed);
  EXPECT_EQ(served.load(), kClients);
  for (int i = 0; i < kClients; ++i)
    EXPECT_EQ(clients[i]->received[0], Pdu(4, Bytes(100 + i, uint8_t(i))));
}

} // namespace
