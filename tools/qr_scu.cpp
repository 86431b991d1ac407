// vtdic find, get and move: the requesting side of query and retrieve. One association, one
// request, every response until the final one; progress on a terminal.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "dataset_text.h"
#include "element_text.h"
#include "instance_name.h"
#include "qr_identifier.h"
#include "scu.h"
#include "storage_contexts.h"

namespace {

// Runs one query or retrieve request from the command line to its final response. RunQr splits
// argv into query and network options, builds the identifier, opens an association with the query
// class on presentation context 1 and sends a single request. The handlers of QrScu print what
// comes in and update counters, and RunQr's waiting loop watches these: a change in Heard shows
// progress and Done ends the wait. For a C-GET the same association also brings the instances,
// which are written to the --out folder.
constexpr uint16_t kStatusPending = 0xFF00;
// Pending too: the peer goes on sending matches but did not support some optional key. Taken for a
// final status, it would end the wait early.
constexpr uint16_t kStatusPendingWarning = 0xFF01;
constexpr uint16_t kStatusCannotStore = 0xA700;
constexpr const char *kStorageClassPrefix = "1.2.840.10008.5.1.4.1.1.";

// What find, get and move read beyond the network options.
struct QrCommandLine {
  QrModel model = QrModel::kStudyRoot;
  QrLevel level = QrLevel::kStudy;
  // Kept as text until all options are read, since --model may follow --level. Null selects the
  // top level of the model: PATIENT for patient root, STUDY for study root.
  const char *levelText = nullptr; // --level, checked against the model
  std::vector<std::string> keys; // KEY or KEY=VALUE
  const char *destination = nullptr; // --dest (move)
  const char *folder = nullptr;      // --out (get)
  // 0 sends none, because QrScu::Pending counts up before it compares.
  unsigned int cancelAfter = 0;      // --cancel: C-CANCEL after that many pending responses
};

// Returns a static buffer that the next call overwrites, so one printf can show one status at
// most.
const char *Hex(uint16_t status) {
  static char text[8];
  std::snprintf(text, sizeof text, "%04X", status);
  return text;
}

bool IsPending(uint16_t status) {
  return status == kStatusPending || status == kStatusPendingWarning;
}

// The query and retrieve options are taken out of argv; the rest stays for the network
// command line. -1 to go on, else the exit status.
int TakeQrOptions(const char *command, int argc, char **argv, QrCommandLine &out,
                  std::vector<char *> &rest) {
  for (int i = 0; i < argc; ++i) {
    const char *value = nullptr;
    if (TakeOptionValue(argc, argv, &i, {"-k", "--key"}, &value)) {
      if (!value || !*value)
        return ReportUsage(command, "-k takes KEY or KEY=VALUE");
      out.keys.push_back(value);
    } else if (TakeOptionValue(argc, argv, &i, {"--model"}, &value)) {
      if (value && !std::strcmp(value, "patient"))
        out.model = QrModel::kPatientRoot;
      else if (value && !std::strcmp(value, "study"))
        out.model = QrModel::kStudyRoot;
      else
        return ReportUsage(command, "--model takes patient or study");
    } else if (TakeOptionValue(argc, argv, &i, {"--level"}, &value)) {
      if (!value)
        return ReportUsage(command, "--level takes PATIENT, STUDY, SERIES or IMAGE");
      out.levelText = value;
    } else if (TakeOptionValue(argc, argv, &i, {"--cancel"}, &value)) {
      char *end = nullptr;
      // end shows where the digits stopped, so 12x is refused by *end. An empty value gives 0 and
      // -1 wraps to the largest number, both outside 1 to 65535.
      const unsigned long long count = value ? std::strtoull(value, &end, 10) : 0;
      if (!value || *end || count < 1 || count > 65535)
        return ReportUsage(command, "--cancel takes a number of responses from 1 to 65535");
      out.cancelAfter = static_cast<unsigned int>(count);
    } else if (!std::strcmp(command, "move") &&
               TakeOptionValue(argc, argv, &i, {"--dest"}, &value)) {
      if (!value || !*value || std::strlen(value) > 16)
        return ReportUsage(command, "--dest takes an AE title of 1 to 16 characters");
      out.destination = value;
    } else if (!std::strcmp(command, "get") &&
               TakeOptionValue(argc, argv, &i, {"--out"}, &value)) {
      if (!value)
        return ReportUsage(command, "--out needs a folder");
      out.folder = value;
    } else {
      rest.push_back(argv[i]);
    }
  }
  return -1;
}

// The identifier of the command line's keys; false with the reason for a key that names no
// tag.
bool BuildIdentifier(const QrCommandLine &line, VDicomDS &identifier, std::string *why) {
  // Keys outside the index's table are sent as the user asked, with the dictionary's VR.
  std::vector<QrKey> unknown;
  std::vector<std::array<char, 3>> letters;
  // These reserves keep pointers valid: keys points into unknown, and the entries of unknown point
  // at the characters in letters. Growing either vector would move its elements and leave those
  // pointers dangling. One slot per key on the command line is the most that can be used.
  unknown.reserve(line.keys.size());
  letters.reserve(line.keys.size());
  std::vector<QrCondition> keys;
  std::vector<std::string> values;
  for (const std::string &text : line.keys) {
    // Splits at the first equals sign, so PatientName=A=B has the value A=B. Without one, find
    // gives npos and substr takes the whole text as the name; the value is then empty, which asks
    // for the key to be returned.
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const QrKey *key = FindQrKey(name);
    uint32_t tag = 0;
    if (!key && ParseTagText(name, &tag)) {
      const _DICOMTAG *entry = VDicomTag::Find(tag);
      // A tag missing from the dictionary goes out as UN. The code holds the first letter in its
      // high byte: 0x504E gives P from 0x50 and N from 0x4E.
      const uint16_t code = entry ? entry->vr : VTDIC_VR_CODE('U', 'N');
      letters.push_back({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), '\0'});
      unknown.push_back({tag, "", letters.back().data(), QrLevel::kPatient});
      key = &unknown.back();
    }
    if (!key)
      return (*why = "no key " + name + " (a keyword or gggg,eeee)", false);
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    // Keys are compared by tag, so PatientName and 0010,0010 are one key. keys and values grow
    // together, and the value at i belongs to the key at i; a repeated key keeps its first place.
    size_t i = 0;
    while (i < keys.size() && keys[i].key->tag != key->tag)
      ++i;
    if (i == keys.size()) {
      keys.push_back({key, {}});
      values.emplace_back();
    }
    values[i] = value; // a key given twice takes its last value
  }
  WriteIdentifier(identifier, line.level, keys, values);
  return true;
}

// Collects what the peer reports about one request. Done turns true with the first response that
// is not pending. Heard counts responses and incoming instances alike, so that a C-GET with few
// responses still shows movement while files arrive.
class QrScu : public Scu {
public:
  QrScu(const NetOptions &options, const char *folder, unsigned int cancelAfter)
      : Scu(options), m_folder(folder), m_cancelAfter(cancelAfter) {}

  // 0 until Done is true, and 0 is also success, so ask Done first.
  uint16_t FinalStatus() const { return m_final; }
  bool Done() const { return m_done; }
  unsigned int Matches() const { return m_matches; }
  unsigned int Stored() const { return m_stored; }
  // Responses and sub-operations received so far.
  unsigned int Heard() const { return m_heard; }

  void OnReceiveCFindResponse(uint8_t, uint16_t, const char *, uint16_t status,
                              VDicomDS *data) override {
    ++m_heard;
    // A pending response without an identifier is no match, yet it counts towards --cancel in
    // Pending below.
    if (IsPending(status) && data) {
      ++m_matches;
      PrintMatch(*data);
    } else if (!IsPending(status)) {
      Finish(status);
    }
    Pending(status);
  }
  void OnReceiveCGetResponse(uint8_t, uint16_t, const char *, uint16_t status,
                             uint16_t remaining, uint16_t completed, uint16_t failed,
                             uint16_t warning, VDicomDS *data) override {
    ++m_heard;
    Counts(status, remaining, completed, failed, warning, data);
  }
  void OnReceiveCMoveResponse(uint8_t, uint16_t, const char *, uint16_t status,
                              uint16_t remaining, uint16_t completed, uint16_t failed,
                              uint16_t warning, VDicomDS *data) override {
    ++m_heard;
    Counts(status, remaining, completed, failed, warning, data);
  }
  // The sub-operations of a C-GET.
  void OnReceiveCStoreRequest(uint8_t id, uint16_t messageId, const char *affected,
                              const char *instance, uint16_t, const char *, uint16_t,
                              VDicomDS *data) override {
    ++m_heard;
    // Starts as a refusal and turns to 0 only after SaveDS succeeded, so no instance is reported
    // as stored before its file is written. Failed saves are answered too, because the peer waits
    // for a response to its store request.
    uint16_t status = kStatusCannotStore;
    if (data && m_folder) {
      std::string uid = ElementText(*data, VTDIC_TAG(0x0008, 0x0018));
      const std::string path =
          std::string(m_folder) + "/" + InstanceFileName(uid.empty() ? instance : uid,
                                                         m_stored + 1);
      const uint16_t saved = data->SaveDS(path.c_str(), VTDIC_DS_PART10);
      if (saved == 0) {
        status = 0;
        ++m_stored;
      } else {
        ReportResult("get", path.c_str(), "cannot write", ResultText(saved), saved);
      }
    }
    SendCStoreResponse(id, messageId, affected, instance, status);
  }

private:
  void Finish(uint16_t status) {
    m_final = status;
    m_done = true;
  }
  // Sends the C-CANCEL that --cancel asks for once its number of pending responses came.
  void Pending(uint16_t status) {
    // The equality holds once: with --cancel 3 the third pending response sends the C-CANCEL and
    // the fourth compares 4 with 3. The arguments 1 and 1 are the context and message ID that
    // RunQr gives its request. The wait goes on, since the peer still owes a final response.
    if (IsPending(status) && ++m_pending == m_cancelAfter)
      SendCCancelRequest(1, 1);
  }
  // Shared by C-GET and C-MOVE. Running counts go to stderr and the result to stdout, so
  // redirected output holds just the final lines.
  void Counts(uint16_t status, uint16_t remaining, uint16_t completed, uint16_t failed,
              uint16_t warning, VDicomDS *data) {
    Pending(status);
    if (m_terminal)
      std::fprintf(stderr, "\r%u completed, %u failed, %u warnings, %u remaining\033[K",
                   completed, failed, warning, remaining);
    if (IsPending(status))
      return;
    if (m_terminal)
      std::fprintf(stderr, "\r\033[K");
    std::printf("status 0x%s: %u completed, %u failed, %u warnings\n", Hex(status), completed,
                failed, warning);
    const std::string list = data ? ElementText(*data, kTagFailedInstances) : "";
    if (!list.empty())
      std::printf("failed: %s\n", list.c_str());
    Finish(status);
  }
  void PrintMatch(VDicomDS &data) {
    std::printf("match %u\n", m_matches);
    for (_DICOMELEMENT *element = data.GetFirstElement(nullptr, 1, 1); element;
         element = data.GetNextElement(element, 1, 1)) {
      // The upper 16 bits are the group: 0x00020010 gives 0x0002, file meta information, which is
      // no part of a match.
      if ((element->tag >> 16) == 0x0002)
        continue;
      const QrKey *key = FindQrKey(element->tag);
      const std::string value = key ? KeyValue(data, *key) : ElementText(data, element->tag);
      std::printf("  %s %s: %s\n", TagText(element->tag).c_str(),
                  key ? key->keyword : TagName(element->tag).c_str(), value.c_str());
    }
    if (m_terminal)
      std::fprintf(stderr, "\r%u matches\033[K", m_matches);
  }

  const char *m_folder;
  const unsigned int m_cancelAfter;
  unsigned int m_pending = 0;
  const bool m_terminal = isatty(STDERR_FILENO);
  uint16_t m_final = 0;
  bool m_done = false;
  unsigned int m_matches = 0, m_stored = 0, m_heard = 0;
};

void PrintHelp(const char *command) {
  std::printf("usage: vtdic %s [OPTIONS] HOST PORT -k KEY[=VALUE]...%s\n\n", command,
              !std::strcmp(command, "move")  ? " --dest AE"
              : !std::strcmp(command, "get") ? " --out FOLDER"
                                             : "");
  if (!std::strcmp(command, "find"))
    std::printf("Sends one C-FIND to the peer at HOST (a dotted IPv4 address) and PORT and\n"
                "prints each match as a block of its keys.\n");
  else if (!std::strcmp(command, "get"))
    std::printf("Sends one C-GET and stores the instances the peer sends back on the same\n"
                "association into FOLDER as <SOP Instance UID>.dcm.\n");
  else
    std::printf("Sends one C-MOVE asking the peer to send the matching instances to the AE\n"
                "title given with --dest, which the peer must know.\n");
  std::printf("\nKEY is a keyword (PatientName, StudyInstanceUID ...) or a tag gggg,eeee; a key\n"
              "without a value is returned. Values may use the wildcards * and ?, ranges\n"
              "A-B of dates and times and lists of UIDs separated by backslashes. Exit status 0\n"
              "when the final status is success.\n\noptions:\n"
              "  -k, --key KEY[=VALUE] a key of the identifier (repeatable)\n"
              "  --level LEVEL        PATIENT, STUDY (default), SERIES or IMAGE\n"
              "  --model MODEL        patient or study (default) root\n"
              "  --cancel N           send a C-CANCEL after N pending responses\n%s",
              kNetOptionsHelp);
}

void PrintFindHelp() { PrintHelp("find"); }
void PrintGetHelp() { PrintHelp("get"); }
void PrintMoveHelp() { PrintHelp("move"); }

// command and service must name the same operation: the options and messages go by command, the
// class and the request by service.
int RunQr(const char *command, QrService service, int argc, char **argv) {
  QrCommandLine qr;
  std::vector<char *> rest;
  if (const int status = TakeQrOptions(command, argc, argv, qr, rest); status >= 0)
    return status;
  if (!qr.levelText)
    qr.level = qr.model == QrModel::kPatientRoot ? QrLevel::kPatient : QrLevel::kStudy;
  else if (!ParseLevel(qr.levelText, qr.model, &qr.level))
    return ReportUsage(command, "--level takes PATIENT (patient root only), STUDY, SERIES or IMAGE");
  void (*help)() = service == QrService::kFind  ? PrintFindHelp
                   : service == QrService::kGet ? PrintGetHelp
                                                : PrintMoveHelp;
  NetCommandLine line;
  if (const int status = ReadNetCommandLine(command, static_cast<int>(rest.size()), rest.data(),
                                            help, 2, 2, "give HOST and PORT", line);
      status >= 0)
    return status;
  if (service == QrService::kMove && !qr.destination)
    return ReportUsage(command, "give --dest AE");
  if (service == QrService::kGet && !qr.folder)
    return ReportUsage(command, "give --out FOLDER");
  std::error_code error;
  if (qr.folder && !std::filesystem::is_directory(qr.folder, error))
    return ReportProblem(command, qr.folder, "not a folder");
  VDicomDS identifier;
  std::string why;
  if (!BuildIdentifier(qr, identifier, &why))
    return ReportUsage(command, why);

  const char *sopClass = QrClass(qr.model, service);
  VDicomAssociate request(1);
  // Context 1 carries the request, its responses and the C-CANCEL; it offers explicit and implicit
  // little endian so that the peer can choose.
  request.AddPresentation(1, 0, sopClass);
  request.AddTransfer(1, "1.2.840.10008.1.2.1");
  request.AddTransfer(1, kImplicitLittle);
  // The peer of a C-GET sends instances back over this association, and contexts can only be
  // agreed when it is opened. The classes of the matches are not known yet, so the storage classes
  // of the dictionary are proposed.
  if (service == QrService::kGet) {
    std::vector<StorageInstance> classes;
    for (_DICOMUID *uid = VDicomUID::GetFirst(); uid; uid = VDicomUID::GetNext(uid))
      if (uid->type == VTDIC_UID_SOP_CLASS &&
          !std::strncmp(uid->uid, kStorageClassPrefix, std::strlen(kStorageClassPrefix)))
        classes.push_back({uid->uid, "1.2.840.10008.1.2.1"});
    ProposeStorageContexts(classes, request, true);
  }
  const char *host = line.arguments[0];
  QrScu scu(line.options, qr.folder, qr.cancelAfter);
  // An association can be accepted while context 1 is refused; a result other than 0 shows that.
  // Open is tested first because there is no result to ask for without an association.
  if (!scu.Open(host, line.port, request) || scu.GetAssociate()->GetResult(1) != 0)
    return ReportProblem(command, host,
                         scu.Failure().empty() ? "the service was not accepted" : scu.Failure());
  int sent = 0;
  if (service == QrService::kFind)
    sent = scu.SendCFindRequest(1, 1, sopClass, 0, &identifier);
  else if (service == QrService::kGet)
    sent = scu.SendCGetRequest(1, 1, sopClass, 0, &identifier);
  else
    sent = scu.SendCMoveRequest(1, 1, sopClass, 0, qr.destination, &identifier);
  // Each response restarts the time limit: a long retrieve is not cut off while it moves.
  bool answered = sent == 0;
  while (answered && !scu.Done()) {
    const unsigned int before = scu.Heard();
    answered = WaitFor([&] { return scu.Done() || scu.Heard() != before || !scu.IsAssociated(); },
                       line.options.timeoutSeconds) &&
               scu.IsAssociated();
  }
  // Done decides here, not answered: when the peer closes right after its final response, answered
  // is false but the result still counts.
  if (!scu.Done()) {
    scu.Release();
    return ReportProblem(command, host,
                         sent ? "cannot send the request (result " + std::to_string(sent) + ")"
                              : scu.Failure().empty() ? "no final response" : scu.Failure());
  }
  scu.Release();
  if (service == QrService::kFind) {
    if (isatty(STDERR_FILENO))
      std::fprintf(stderr, "\r\033[K");
    std::printf("%u matches, status 0x%s\n", scu.Matches(), Hex(scu.FinalStatus()));
  }
  // Only 0 is success: 0xB000, with some sub-operations failed, and 0xFE00 after a cancel both
  // give kExitFailure.
  return scu.FinalStatus() == 0 ? kExitOk : kExitFailure;
}

} // namespace

int RunFind(int argc, char **argv) { return RunQr("find", QrService::kFind, argc, argv); }
int RunGet(int argc, char **argv) { return RunQr("get", QrService::kGet, argc, argv); }
int RunMove(int argc, char **argv) { return RunQr("move", QrService::kMove, argc, argv); }
