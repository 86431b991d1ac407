/*
 * Answers C-FIND, C-GET and C-MOVE requests out of the index, and holds the helpers that open the
 * index, read peers and save arriving files. QrSession checks a request, takes its rows or files
 * from the index and hands them to a QrOperation, whose Step moves the answer on a little at a
 * time. A find sends a batch of matches per step; a retrieve sends one file through its
 * StoreTarget and waits for StoreAnswered before the next. A session runs one operation at a time,
 * and keeps a finished one in m_lingering while its outgoing association still closes.
 */
#include "qr_service.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command.h"
#include "dataset_text.h"
#include "net_options.h"
#include "qr_keys.h"
#include "storage_contexts.h"

namespace {

constexpr uint16_t kStatusPending = 0xFF00;
constexpr uint16_t kStatusCancelled = 0xFE00;
constexpr uint16_t kStatusBusy = 0xA700;          // out of resources
constexpr uint16_t kStatusUnableToMatch = 0xA701; // cannot work out the matches
constexpr uint16_t kStatusSubOperationsFailed = 0xA702;
constexpr uint16_t kStatusDestinationUnknown = 0xA801;
constexpr uint16_t kStatusSomeFailed = 0xB000; // some sub-operations failed or warned
constexpr uint16_t kStatusProcessingFailure = 0xC000;
constexpr uint16_t kStoreWarning = 0x0001;
// A C-FIND waits for its responses to leave before it queues more, and queues at most a
// batch between two rounds of the loop, so that a C-CANCEL is seen while it runs.
constexpr uint32_t kFindQueueLimit = 256 * 1024;
constexpr unsigned int kFindResponsesPerStep = 64;
constexpr uint16_t kMaxCount = 0xFFFF;

using Clock = std::chrono::steady_clock;

// Responses carry these counts in 16 bits. 70000 files are reported as 65535, where a plain cast
// would give 4464.
uint16_t Count(size_t n) { return static_cast<uint16_t>(n < kMaxCount ? n : kMaxCount); }

// 0xB007 masks to 0xB000 and is a warning, so the instance counts as stored; 0xA700 masks to
// 0xA000 and counts as a failure.
bool IsStoreWarning(uint16_t status) {
  return status == kStoreWarning || (status & 0xF000) == 0xB000;
}

} // namespace

// One running C-FIND, C-GET or C-MOVE.
class QrOperation {
public:
  QrOperation(VDicomNet &association, uint8_t context, uint16_t messageId, const char *sopClass)
      : m_association(association), m_context(context), m_messageId(messageId), m_class(sopClass) {}
  virtual ~QrOperation() = default;
  // False once the final response is out.
  virtual bool Step() = 0;
  virtual void StoreAnswered(uint16_t) {}
  // True while what the operation opened still winds down after its final response.
  virtual bool Lingers() { return false; }
  // Only sets a flag, which a later Step turns into the cancelled status; a store already on its
  // way is still waited for. A C-CANCEL for another message ID has no effect.
  void Cancel(uint16_t respondedTo) {
    if (respondedTo == m_messageId)
      m_cancelled = true;
  }

protected:
  VDicomNet &m_association;
  const uint8_t m_context;
  const uint16_t m_messageId;
  // A copy, as responses go out in later steps, after the call that brought the request has
  // returned.
  const std::string m_class;
  bool m_cancelled = false;
};

namespace {

class FindOperation : public QrOperation {
public:
  FindOperation(VDicomNet &association, uint8_t context, uint16_t messageId, const char *sopClass,
                QrRequest request, std::vector<std::vector<std::string>> rows,
                const std::string &ownTitle)
      : QrOperation(association, context, messageId, sopClass), m_request(std::move(request)),
        m_rows(std::move(rows)), m_ownTitle(ownTitle) {}

  bool Step() override {
    // 150 rows with room in the queue go out as 64, 64 and 22, and the third step sends the final
    // response as well. A step that finds the queue full sends nothing and returns true, to be
    // called again.
    for (unsigned int batch = 0;
         batch < kFindResponsesPerStep && !m_cancelled && m_next < m_rows.size() &&
         m_association.GetQueueSend() < kFindQueueLimit;
         ++batch) {
      VDicomDS identifier;
      WriteIdentifier(identifier, m_request.level, m_request.keys, m_rows[m_next++]);
      if (m_request.retrieveTitle) // the files are retrieved from us
        identifier.FindSetValue(nullptr, kTagRetrieveTitle, m_ownTitle.data(),
                                static_cast<uint32_t>(m_ownTitle.size()), VTDIC_VALUE_CHAR);
      if (m_association.SendCFindResponse(m_context, m_messageId, m_class.c_str(), kStatusPending,
                                          &identifier))
        return false; // the association is gone
    }
    if (!m_cancelled && m_next < m_rows.size())
      return true;
    // Without rows this is the one response: no match is a success with status 0. A cancel noted
    // in time replaces it by 0xFE00, and the rows left are dropped.
    m_association.SendCFindResponse(m_context, m_messageId, m_class.c_str(),
                                    m_cancelled ? kStatusCancelled : 0, nullptr);
    return false;
  }

private:
  QrRequest m_request;
  std::vector<std::vector<std::string>> m_rows;
  const std::string m_ownTitle;
  size_t m_next = 0;
};

// Where the sub-operations of a retrieve go: the requester's own association (C-GET) or a
// new association with the destination (C-MOVE).
class StoreTarget {
public:
  virtual ~StoreTarget() = default;
  virtual bool Ready() = 0;
  // True when the target can take no sub-operation, ever.
  virtual bool Broken() = 0;
  virtual VDicomNet &Connection() = 0;
  virtual void Finish() {}
  virtual bool Lingers() { return false; }
};

class SameAssociation : public StoreTarget {
public:
  explicit SameAssociation(VDicomNet &association) : m_association(association) {}
  bool Ready() override { return m_association.IsAssociated(); }
  bool Broken() override { return !m_association.IsAssociated(); }
  VDicomNet &Connection() override { return m_association; }

private:
  VDicomNet &m_association;
};

// Keeps at most one store in flight. m_next counts the files taken up, so between steps it equals
// completed plus warning plus failed, plus one while m_waiting; the file in flight is m_next - 1.
class RetrieveOperation : public QrOperation {
public:
  RetrieveOperation(VDicomNet &association, uint8_t context, uint16_t messageId,
                    const char *sopClass, bool move, std::vector<QrFile> files,
                    unsigned int timeoutSeconds)
      : QrOperation(association, context, messageId, sopClass), m_move(move),
        m_files(std::move(files)), m_timeout(std::chrono::seconds(timeoutSeconds)) {}
  // Must be called before Step or Lingers, which use m_target without a test. It is apart from the
  // constructor because MoveDestination needs a reference to the finished operation.
  void SetTarget(std::unique_ptr<StoreTarget> target) { m_target = std::move(target); }
  bool Lingers() override { return m_target->Lingers(); }
  const std::vector<QrFile> &Files() const { return m_files; }

  bool Step() override {
    // The limit runs for each file from m_sentAt. StoreAnswered clears m_waiting, so the same step
    // goes on to fail the files that are left.
    if (m_waiting && Clock::now() - m_sentAt > m_timeout) {
      m_broken = true; // a store that gets no response: the target is no longer trusted
      StoreAnswered(kStatusProcessingFailure);
    }
    if (m_waiting)
      return true;
    // With 10 files, 3 completed and the connection lost on the fourth, that one has failed
    // already and the 6 left fail here: 7 failed in all and, without a cancel, a final status of
    // 0xB000.
    if (m_broken || m_target->Broken()) {
      while (m_next < m_files.size())
        Failed(m_next++);
    } else if (!m_target->Ready()) {
      return true;
    }
    while (!m_cancelled && m_next < m_files.size()) {
      if (SendNext())
        return true;
      Respond(kStatusPending); // a sub-operation that failed before it was sent
    }
    Respond(FinalStatus());
    // Comes after the final response, so that the requester does not wait for the destination's
    // release; Lingers covers that time.
    m_target->Finish();
    return false;
  }

  void StoreAnswered(uint16_t status) override {
    // A response can still come after the time limit or a lost connection has settled the file.
    // Without this test it would be counted twice.
    if (!m_waiting)
      return;
    m_waiting = false;
    if (status == 0)
      ++m_completed;
    else if (IsStoreWarning(status))
      ++m_warning;
    else
      Failed(m_next - 1);
    if (m_next < m_files.size() && !m_cancelled)
      Respond(kStatusPending);
  }

private:
  // Sends the next file as a sub-operation; false when it failed before it went out (a file
  // removed or changed behind the server's back, a class the peer did not accept).
  bool SendNext() {
    const size_t index = m_next++;
    const QrFile &file = m_files[index];
    VDicomDS data;
    VDicomNet &connection = m_target->Connection();
    if (data.LoadDS(file.path.c_str(), 0) != 0) {
      ReportProblem("serve", file.path.c_str(), "cannot be read for a retrieve");
      Failed(index);
      return false;
    }
    // The syntax comes from the data just loaded, not from the index, so the context fits what is
    // sent. 0 means none was accepted, as context IDs start at 1.
    const uint8_t context =
        AcceptedContextFor(connection.GetAssociate(), file.sopClass, StoredTransferSyntax(data));
    // A C-MOVE passes on the requester's AE title and message ID, so the destination can tell
    // which move a store belongs to; a C-GET gives null and 0.
    const std::string originator =
        m_move && m_association.GetAssociate() ? m_association.GetAssociate()->GetCalling() : "";
    if (!context || connection.SendCStoreRequest(context, ++m_subMessageId, file.sopClass.c_str(),
                                                 file.sopInstance.c_str(), 0,
                                                 m_move ? originator.c_str() : nullptr,
                                                 m_move ? m_messageId : 0, &data) != 0) {
      Failed(index);
      return false;
    }
    m_waiting = true;
    m_sentAt = Clock::now();
    return true;
  }

  // A cancel goes before the counts. All failed gives 0xA702; 5 completed and 1 failed gives
  // 0xB000, and so does a warning without a failure; an empty list of files gives 0.
  uint16_t FinalStatus() const {
    if (m_cancelled)
      return kStatusCancelled;
    if (m_failed && !m_completed && !m_warning)
      return kStatusSubOperationsFailed;
    return m_failed || m_warning ? kStatusSomeFailed : 0;
  }

  void Failed(size_t index) {
    ++m_failed;
    if (!m_failedUids.empty())
      m_failedUids += '\\';
    m_failedUids += m_files[index].sopInstance;
  }

  // A final response after failures names the instances in the Failed SOP Instance UID List.
  void Respond(uint16_t status) {
    // No store is in flight when a response is built, so these are just the files not tried yet.
    // After a cancel the final response reports them as remaining.
    const uint16_t remaining = Count(m_files.size() - m_next);
    const uint16_t completed = Count(m_completed), failed = Count(m_failed),
                   warning = Count(m_warning);
    VDicomDS identifier;
    const bool list = status != kStatusPending && !m_failedUids.empty();
    if (list)
      identifier.FindSetValue(nullptr, kTagFailedInstances, m_failedUids.data(),
                              static_cast<uint32_t>(m_failedUids.size()), VTDIC_VALUE_CHAR);
    VDicomDS *data = list ? &identifier : nullptr;
    if (m_move)
      m_association.SendCMoveResponse(m_context, m_messageId, m_class.c_str(), status, remaining,
                                      completed, failed, warning, data);
    else
      m_association.SendCGetResponse(m_context, m_messageId, m_class.c_str(), status, remaining,
                                     completed, failed, warning, data);
  }

  const bool m_move;
  std::vector<QrFile> m_files;
  std::unique_ptr<StoreTarget> m_target;
  size_t m_next = 0, m_completed = 0, m_failed = 0, m_warning = 0;
  std::string m_failedUids; // backslash-separated
  uint16_t m_subMessageId = 0;
  bool m_waiting = false, m_broken = false;
  const Clock::duration m_timeout;
  Clock::time_point m_sentAt;
};

// The association a C-MOVE opens with its destination; its store responses go to the
// operation.
class MoveDestination : public StoreTarget, public VDicomNet {
public:
  // Starts the connection at once; OnConnect then sends the request and the accept lets Ready turn
  // true. files is read here only, to propose contexts for their classes and transfer syntaxes.
  // operation must outlive this object, which holds because the operation owns it.
  MoveDestination(const QrSettings &settings, const QrPeer &peer, const std::vector<QrFile> &files,
                  QrOperation &operation)
      : VDicomNet(nullptr, kSecurePlain), m_operation(operation),
        m_timeoutSeconds(settings.timeoutSeconds),
        m_deadline(Clock::now() + std::chrono::seconds(settings.timeoutSeconds)) {
    m_request.SetCalling(settings.ownTitle.c_str());
    m_request.SetCalled(peer.title.c_str());
    m_request.SetMaxLength(1, 16384);
    std::vector<StorageInstance> instances;
    for (const QrFile &file : files)
      instances.push_back({file.sopClass, file.transfer});
    ProposeStorageContexts(instances, m_request);
    if (Connect(nullptr, 0, peer.host.c_str(), peer.port) != 0)
      m_broken = true;
  }
  bool Ready() override { return m_accepted && IsAssociated(); }
  // The deadline counts until the accept; after that each store has its own limit in
  // RetrieveOperation.
  bool Broken() override {
    if (!m_accepted && Clock::now() > m_deadline)
      m_broken = true;
    return m_broken;
  }
  VDicomNet &Connection() override { return *this; }
  void Finish() override {
    m_deadline = Clock::now() + std::chrono::seconds(m_timeoutSeconds);
    if (IsAssociated() && SendReleaseRequest() == 0)
      return;
    Close();
  }
  // Until the release response, the close or the time limit.
  bool Lingers() override { return IsConnected() && Clock::now() < m_deadline; }

  void OnConnect(int error) override {
    if (error || SendAssociateRequest(&m_request) != 0)
      m_broken = true;
  }
  void OnReceiveAssociateAccept(VDicomAssociate *) override { m_accepted = true; }
  void OnReceiveAssociateReject(uint8_t, uint8_t, uint8_t) override { m_broken = true; }
  void OnReceiveAbort(uint8_t, uint8_t) override { Lost(); }
  void OnClose(int, VDicomNet *) override { Lost(); }
  void OnReceiveReleaseResponse() override { Close(); }
  void OnReceiveCStoreResponse(uint8_t, uint16_t, const char *, const char *,
                               uint16_t status) override {
    m_operation.StoreAnswered(status);
  }

private:
  // Can run twice for one loss, by an abort and then a close; the second StoreAnswered finds
  // nothing waiting and returns.
  void Lost() {
    m_broken = true;
    m_operation.StoreAnswered(kStatusProcessingFailure); // the one on its way, if any
  }

  QrOperation &m_operation;
  VDicomAssociate m_request{1};
  const unsigned int m_timeoutSeconds;
  Clock::time_point m_deadline; // of the association's set-up, then of its release
  bool m_accepted = false, m_broken = false;
};

} // namespace

bool IsQrClass(const char *uid) {
  QrModel model;
  QrService service;
  return ParseQrClass(uid, &model, &service);
}

// Reads TITLE=HOST:PORT, with a title of 1 to 16 characters and a host that is not empty. The last
// colon counts, so in A=b:c:104 the host is b:c and the port 104. When ParsePort fails, title and
// host are already written, so peer is to be dropped on false.
bool ParsePeer(const char *text, QrPeer *peer) {
  const char *equals = std::strchr(text, '=');
  const char *colon = equals ? std::strrchr(equals, ':') : nullptr;
  if (!equals || !colon || equals == text || equals - text > 16 || colon == equals + 1)
    return false;
  peer->title.assign(text, equals);
  peer->host.assign(equals + 1, colon);
  return ParsePort(colon + 1, &peer->port);
}

bool OpenIndex(const char *command, const std::string &folder, QrSettings &settings) {
  std::string why;
  QrSyncCounts counts;
  const bool terminal = isatty(STDERR_FILENO);
  const auto progress = [&](uint32_t done, uint32_t total) {
    std::fprintf(stderr,
                 terminal ? "\rvtdic %s: indexing %u of %u files\033[K"
                          : "vtdic %s: indexing %u of %u files\n",
                 command, done, total);
  };
  const auto unreadable = [&](const std::string &path, uint16_t result) {
    if (terminal)
      std::fprintf(stderr, "\r\033[K");
    ReportResult(command, path.c_str(), "left out of the index", ResultText(result), result);
  };
  if (!settings.index.Open(folder, &why) ||
      !settings.index.Synchronise(progress, unreadable, &counts, &why))
    return ReportProblem(command, folder.c_str(), why), false;
  if (terminal && counts.read + counts.unreadable)
    std::fprintf(stderr, "\r\033[K");
  std::fprintf(stderr, "vtdic %s: index of %u files: %u read, %u removed, %u unreadable\n", command,
               counts.files, counts.read, counts.removed, counts.unreadable);
  return true;
}

// Writes an arriving instance under a temporary name and fills arrival with both names, the size
// and the index row. Publishing it under path is a later step. A result other than 0 means that
// there is no file to publish.
uint16_t SaveArrival(VDicomDS &data, const std::string &path, unsigned int sequence,
                     QrArrival *arrival) {
  const std::filesystem::path final(path);
  // A hidden name: a file on its way in is never indexed or served. The sequence keeps apart
  // two arrivals of one instance waiting to be published together.
  arrival->final = path;
  // For in/1.2.3.dcm and sequence 7 this gives in/.1.2.3.dcm.7.part, in the same folder as the
  // final name.
  std::string name = ".";
  name += final.filename().string();
  name += '.';
  name += std::to_string(sequence);
  name += ".part";
  arrival->temporary = (final.parent_path() / name).string();
  // Written in place under that name, which alone stands for the file until it is published:
  // saving by name would add a temporary file and a rename of its own.
  VDicomFile file;
  if (!file.Open(arrival->temporary.c_str(), kFileCreate | kFileRead | kFileWrite | kFileOwned))
    return VTDIC_ERR_OPEN;
  const uint16_t saved = data.SaveDS(&file, VTDIC_DS_PART10);
  arrival->size = file.GetSize();
  file.Close(0);
  if (saved) {
    std::remove(arrival->temporary.c_str());
    return saved;
  }
  arrival->row = RowOf(data);
  return 0;
}

QrSession::QrSession(VDicomNet &association, QrSettings &settings)
    : m_association(association), m_settings(settings) {}

// Defined here because unique_ptr needs the complete QrOperation to delete it, and that type is
// defined above.
QrSession::~QrSession() = default;

// m_running must be empty, as Find and Move check. The first step runs at once, so a short answer
// can be finished when this returns.
void QrSession::Start(std::unique_ptr<QrOperation> operation) {
  m_running = std::move(operation);
  Step();
}

void QrSession::Find(uint8_t context, uint16_t messageId, const char *affectedClass,
                     VDicomDS *identifier) {
  QrModel model;
  QrService service;
  QrRequest request;
  std::string why;
  uint16_t status = 0;
  std::vector<std::vector<std::string>> rows;
  // The first test that fails sets the status. Order matters: a busy session must not start a
  // second operation, and ParseQrClass fills in model before ReadIdentifier uses it.
  if (m_running)
    status = kStatusBusy;
  else if (!identifier || !ParseQrClass(affectedClass, &model, &service) ||
           service != QrService::kFind || !ReadIdentifier(*identifier, model, &request, &why))
    status = kStatusIdentifierMismatch;
  else if (!m_settings.index.Find(
               request,
               [&](const std::vector<std::string> &row) {
                 rows.push_back(row);
                 return true;
               },
               &why))
    status = kStatusProcessingFailure;
  if (status) {
    ReportProblem("serve", "C-FIND", why.empty() ? "refused" : why);
    m_association.SendCFindResponse(context, messageId, affectedClass, status, nullptr);
    return;
  }
  Start(std::make_unique<FindOperation>(m_association, context, messageId, affectedClass,
                                        std::move(request), std::move(rows), m_settings.ownTitle));
}

void QrSession::Get(uint8_t context, uint16_t messageId, const char *affectedClass,
                    VDicomDS *identifier) {
  Move(context, messageId, affectedClass, nullptr, identifier);
}

// C-GET when destination is null, else C-MOVE.
void QrSession::Move(uint8_t context, uint16_t messageId, const char *affectedClass,
                     const char *destination, VDicomDS *identifier) {
  QrModel model;
  QrService service;
  QrRequest request;
  std::string why;
  uint16_t status = 0;
  std::vector<QrFile> files;
  const QrPeer *peer = nullptr;
  if (destination)
    for (const QrPeer &known : m_settings.peers)
      if (known.title == destination)
        peer = &known;
  const QrService expected = destination ? QrService::kMove : QrService::kGet;
  if (m_running)
    status = kStatusBusy;
  else if (!identifier || !ParseQrClass(affectedClass, &model, &service) || service != expected ||
           !ReadIdentifier(*identifier, model, &request, &why))
    status = kStatusIdentifierMismatch;
  else if (destination && !peer)
    status = kStatusDestinationUnknown, why = std::string("no peer ") + destination;
  else if (!m_settings.index.Locate(request, &files, &why))
    status = kStatusUnableToMatch;
  if (status) {
    ReportProblem("serve", destination ? "C-MOVE" : "C-GET", why.empty() ? "refused" : why);
    if (destination)
      m_association.SendCMoveResponse(context, messageId, affectedClass, status, 0, 0, 0, 0,
                                      nullptr);
    else
      m_association.SendCGetResponse(context, messageId, affectedClass, status, 0, 0, 0, 0,
                                     nullptr);
    return;
  }
  // peer converts to the move flag: an unknown destination was refused above, so it is non-null
  // just for a C-MOVE.
  auto operation =
      std::make_unique<RetrieveOperation>(m_association, context, messageId, affectedClass, peer,
                                          std::move(files), m_settings.timeoutSeconds);
  // The files have moved into the operation, so MoveDestination takes them from there. It keeps a
  // reference to the operation, which stays valid as later moves pass on the pointer and not the
  // object.
  if (peer)
    operation->SetTarget(
        std::make_unique<MoveDestination>(m_settings, *peer, operation->Files(), *operation));
  else
    operation->SetTarget(std::make_unique<SameAssociation>(m_association));
  Start(std::move(operation));
}

void QrSession::Cancel(uint16_t respondedTo) {
  if (m_running)
    m_running->Cancel(respondedTo);
}

void QrSession::StoreAnswered(uint16_t status) {
  if (m_running)
    m_running->StoreAnswered(status);
}

// True while an operation runs, so false does not mean that m_lingering is empty. Moving a
// finished operation there frees m_running, and a new request is taken while the old destination
// association still closes. One that does not linger is destroyed here.
bool QrSession::Step() {
  std::erase_if(m_lingering, [](const std::unique_ptr<QrOperation> &o) { return !o->Lingers(); });
  if (m_running && !m_running->Step()) {
    if (m_running->Lingers())
      m_lingering.push_back(std::move(m_running));
    m_running.reset();
  }
  return m_running != nullptr;
}
