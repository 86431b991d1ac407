// vtdic serve: a storage and verification peer. Each association's contexts are accepted
// with a transfer syntax the library can store; each received instance is written to the
// output folder under a name made from its SOP Instance UID.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "dataset_text.h"
#include "instance_name.h"
#include "net_options.h"
#include "qr_service.h"

namespace {

constexpr const char *kCommand = "serve";
constexpr const char *kVerification = "1.2.840.10008.1.1";
// The storage classes' branch; beside it only the query and retrieve classes are answered
// (IsQrClass), and the others there (worklist ...) are refused.
constexpr const char *kStoragePrefix = "1.2.840.10008.5.1.4.1.1.";
constexpr uint16_t kStatusCannotStore = 0xA700;
// The most requests a requester may keep outstanding.
constexpr uint16_t kWindow = 16;
constexpr uint8_t kAbstractNotSupported = 3;
constexpr uint8_t kTransferNotSupported = 4;
// Connections the kernel holds for us before we accept them: a burst of clients waits there
// instead of retrying its connect a second later.
constexpr int kBacklog = 1024;

volatile sig_atomic_t g_stop = 0;

void PrintHelp() {
  std::printf("usage: vtdic serve [OPTIONS] PORT --out FOLDER\n\n"
              "Listens on PORT for associations and answers C-ECHO and C-STORE requests. Every\n"
              "storage context is accepted with the first transfer syntax proposed that the\n"
              "library takes (the uncompressed ones, deflate, and the encapsulated ones as they\n"
              "come). Each instance becomes FOLDER/<SOP Instance UID>.dcm, written under a\n"
              "temporary name and renamed when complete; a UID that is not one gets a name of\n"
              "our own. Runs until interrupted.\n\n%s\noptions:\n"
              "  --out FOLDER         where received files go (required; must exist)\n"
              "  --aet TITLE          our AE title; requests calling another are rejected\n"
              "  --pdu BYTES          the largest P-DATA-TF PDU we take (default 16384)\n"
              "%s%s",
              kQrServeHelp, kQrServeOptionsHelp, kTlsOptionsHelp);
}

bool Storable(const char *uid) {
  static const char *const kSyntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1",
                                          "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99",
                                          "1.2.840.10008.1.2.5"};
  for (const char *syntax : kSyntaxes)
    if (!std::strcmp(uid, syntax))
      return true;
  return !std::strncmp(uid, "1.2.840.10008.1.2.4.", 20);
}

// A C-STORE whose instance is saved and waits to be published before it is answered.
struct PendingStore {
  VDicomNet *association;
  uint8_t context;
  uint16_t messageId;
  std::string affectedClass, affectedInstance;
};

struct Settings {
  std::string folder;
  const char *title = nullptr;
  uint32_t maxPdu = 16384;
  TlsOptions tls;
  unsigned int arrived = 0;  // instances saved, for names of our own
  unsigned int received = 0; // instances published
  QrSettings qr;
  // What arrived during the current round of events, published together at its end: one
  // index transaction for all the requests a round brings instead of one each.
  std::vector<QrArrival> arrivals;
  std::vector<PendingStore> pending;
};

// Publishes the round's arrivals, then answers their requests: success only once a file is
// in the folder under its name and in the index.
void PublishArrivals(Settings &settings) {
  if (settings.arrivals.empty())
    return;
  settings.qr.index.Publish(settings.arrivals);
  for (size_t i = 0; i < settings.arrivals.size(); ++i) {
    const QrArrival &arrival = settings.arrivals[i];
    const PendingStore &store = settings.pending[i];
    uint16_t status = 0;
    if (arrival.published) {
      ++settings.received;
    } else {
      std::remove(arrival.temporary.c_str());
      ReportProblem(kCommand, arrival.final.c_str(), arrival.problem);
      status = kStatusCannotStore;
    }
    store.association->SendCStoreResponse(store.context, store.messageId,
                                          store.affectedClass.c_str(),
                                          store.affectedInstance.c_str(), status);
  }
  settings.arrivals.clear();
  settings.pending.clear();
}

class Association : public VDicomNet {
public:
  explicit Association(Settings &settings)
      : VDicomNet(settings.folder.c_str(), SecureModeOf(settings.tls)), m_settings(settings),
        m_qr(*this, settings.qr) {}
  bool Ended() const { return m_ended; }
  bool Step() { return m_qr.Step(); }

  void OnClose(int, VDicomNet *) override { m_ended = true; }
  void OnSecureLinkReady(int error) override { m_ended = error != 0; }
  void OnReceiveAbort(uint8_t, uint8_t) override {
    Close();
    m_ended = true;
  }
  void OnReceiveReleaseRequest() override {
    SendReleaseResponse();
    Close();
    m_ended = true;
  }
  void OnReceiveAssociateRequest(VDicomAssociate *request) override {
    if (m_settings.title && std::strcmp(request->GetCalled(), m_settings.title) != 0) {
      SendAssociateReject(1, 1, 7); // called AE title not recognised
      return;
    }
    VDicomAssociate accept(0);
    accept.SetMaxLength(1, m_settings.maxPdu);
    Identify(accept);
    accept.SetCalled(request->GetCalled());
    accept.SetCalling(request->GetCalling());
    // Requests are performed one after another in the order they come; a requester that asks
    // may keep several outstanding, so that its next ones travel while one is being stored.
    if (request->IsAsyncOperations()) {
      const uint16_t invoked = request->GetInvokedOperations();
      accept.SetAsyncOperations(1, invoked == 0 || invoked > kWindow ? kWindow : invoked, 1);
    }
    for (unsigned int i = 0; i < request->GetPresentationCount(); ++i) {
      const uint8_t id = request->GetPresentation(i);
      const char *abstract = request->GetAbstract(id);
      const bool known = !std::strcmp(abstract, kVerification) ||
                         !std::strncmp(abstract, kStoragePrefix, std::strlen(kStoragePrefix)) ||
                         IsQrClass(abstract);
      const char *chosen = nullptr;
      for (unsigned int t = 0; known && !chosen && t < request->GetTransferCount(id); ++t)
        if (Storable(request->GetTransfer(id, t)))
          chosen = request->GetTransfer(id, t);
      accept.AddPresentation(id,
                             chosen  ? 0
                             : known ? kTransferNotSupported
                                     : kAbstractNotSupported,
                             abstract);
      accept.AddTransfer(id, chosen ? chosen : request->GetTransfer(id, 0));
      if (chosen && request->IsRoleSelect(id)) // as proposed: C-GET stores back to the SCU
        accept.SetRoleSelect(id, 1, request->GetUserRole(id), request->GetProviderRole(id));
    }
    SendAssociateAccept(&accept);
  }
  void OnReceiveCEchoRequest(uint8_t id, uint16_t messageId, const char *affected) override {
    SendCEchoResponse(id, messageId, affected, 0);
  }
  void OnReceiveCStoreRequest(uint8_t id, uint16_t messageId, const char *affected,
                              const char *instance, uint16_t, const char *, uint16_t,
                              VDicomDS *data) override {
    if (!data) {
      SendCStoreResponse(id, messageId, affected, instance, kStatusCannotStore);
      return;
    }
    // The instance UID of the data set names the file; the command's is only a fallback.
    std::string uid = ElementText(*data, VTDIC_TAG(0x0008, 0x0018));
    if (uid.empty())
      uid = instance;
    const unsigned int sequence = ++m_settings.arrived;
    const std::string path = m_settings.folder + "/" + InstanceFileName(uid, sequence);
    QrArrival arrival;
    if (const uint16_t saved = SaveArrival(*data, path, sequence, &arrival); saved != 0) {
      ReportResult(kCommand, path.c_str(), "cannot write", ResultText(saved), saved);
      SendCStoreResponse(id, messageId, affected, instance, kStatusCannotStore);
      return;
    }
    m_settings.arrivals.push_back(std::move(arrival));
    m_settings.pending.push_back({this, id, messageId, affected, instance});
  }
  void OnReceiveCStoreResponse(uint8_t, uint16_t, const char *, const char *,
                               uint16_t status) override {
    m_qr.StoreAnswered(status);
  }
  void OnReceiveCFindRequest(uint8_t id, uint16_t messageId, const char *affected, uint16_t,
                             VDicomDS *data) override {
    m_qr.Find(id, messageId, affected, data);
  }
  void OnReceiveCGetRequest(uint8_t id, uint16_t messageId, const char *affected, uint16_t,
                            VDicomDS *data) override {
    m_qr.Get(id, messageId, affected, data);
  }
  void OnReceiveCMoveRequest(uint8_t id, uint16_t messageId, const char *affected, uint16_t,
                             const char *destination, VDicomDS *data) override {
    m_qr.Move(id, messageId, affected, destination, data);
  }
  void OnReceiveCCancelRequest(uint8_t, uint16_t respondedTo) override { m_qr.Cancel(respondedTo); }

private:
  Settings &m_settings;
  QrSession m_qr;
  bool m_ended = false;
};

class Listener : public VDicomNet {
public:
  explicit Listener(Settings &settings)
      : VDicomNet(nullptr, SecureModeOf(settings.tls)), m_settings(settings) {}
  void OnAccept(int error) override {
    if (error)
      return;
    auto client = std::make_unique<Association>(m_settings);
    std::string why;
    if (PrepareTls(*client, m_settings.tls, true, &why) == 0 && Accept(client.get()) == 0)
      m_clients.push_back(std::move(client));
  }
  // Advances the associations' running operations; true while one runs.
  bool Step() {
    bool running = false;
    for (const auto &client : m_clients)
      running = client->Step() || running;
    return running;
  }
  // Ended associations go; never from inside one of their notifications.
  void Reap() {
    std::erase_if(m_clients, [](const std::unique_ptr<Association> &a) { return a->Ended(); });
  }

private:
  Settings &m_settings;
  std::vector<std::unique_ptr<Association>> m_clients;
};

void Stop(int) { g_stop = 1; }

} // namespace

int RunServe(int argc, char **argv) {
  Settings settings;
  const char *portText = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char *value = nullptr;
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      return kExitOk;
    }
    if (TakeOptionValue(argc, argv, &i, {"--out"}, &value)) {
      if (!value)
        return ReportUsage(kCommand, "--out needs a folder");
      settings.folder = value;
    } else if (TakeOptionValue(argc, argv, &i, {"--aet"}, &value)) {
      if (!value || !*value || std::strlen(value) > 16)
        return ReportUsage(kCommand, "an AE title has 1 to 16 characters");
      settings.title = value;
      settings.qr.ownTitle = value;
    } else if (TakeOptionValue(argc, argv, &i, {"--peer"}, &value)) {
      QrPeer peer;
      if (!value || !ParsePeer(value, &peer))
        return ReportUsage(kCommand, "--peer takes AE=HOST:PORT");
      settings.qr.peers.push_back(peer);
    } else if (TakeOptionValue(argc, argv, &i, {"--pdu"}, &value)) {
      const long long pdu = value ? std::atoll(value) : 0;
      if (pdu < 4096 || pdu > 131072 || pdu % 2)
        return ReportUsage(kCommand, "--pdu takes an even number from 4096 to 131072");
      settings.maxPdu = static_cast<uint32_t>(pdu);
    } else if (int usage = 0; TakeTlsOption(kCommand, argc, argv, &i, settings.tls, &usage)) {
      if (usage)
        return usage;
    } else if (argv[i][0] == '-' || portText) {
      return ReportUsage(kCommand, std::string("unexpected argument '") + argv[i] + "'");
    } else {
      portText = argv[i];
    }
  }
  uint16_t port = 0;
  if (!portText || !ParsePort(portText, &port) || settings.folder.empty())
    return ReportUsage(kCommand, "give PORT and --out FOLDER");
  std::error_code error;
  if (!std::filesystem::is_directory(settings.folder, error))
    return ReportProblem(kCommand, settings.folder.c_str(), "not a folder");

  std::string why;
  if (Association probe(settings); PrepareTls(probe, settings.tls, true, &why))
    return ReportProblem(kCommand, portText, why);
  if (!OpenIndex(kCommand, settings.folder, settings.qr))
    return kExitFailure;
  signal(SIGINT, Stop);
  signal(SIGTERM, Stop);
  VDicomNet::StartUp();
  Listener listener(settings);
  const int listening = listener.Listen(nullptr, port, kBacklog);
  if (listening)
    return ReportProblem(kCommand, portText,
                         "cannot listen (result " + std::to_string(listening) + ")");
  std::fprintf(stderr, "vtdic serve: listening on port %u, writing to %s\n", port,
               settings.folder.c_str());
  while (!g_stop) {
    const bool running = listener.Step();
    VDicomNet::PumpEvents(running ? 1 : 200);
    PublishArrivals(settings); // before Reap: the requests' associations are still there
    listener.Reap();
  }
  std::printf("received %u files\n", settings.received);
  return kExitOk;
}
