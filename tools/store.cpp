// vtdic store: sends DICOM files to a storage peer in one association, one presentation
// context per SOP class and transfer syntax found.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "dataset_text.h"
#include "scu.h"
#include "storage_contexts.h"

namespace {

constexpr const char *kCommand = "store";
// The most requests kept outstanding.
constexpr uint16_t kWindow = 16;

// What is kept of a file between the scan and its sending. The data set itself is loaded again
// from path when its turn comes.
struct Instance {
  std::string path, sopClass, sopInstance, transfer;
};

void PrintHelp() {
  std::printf("usage: vtdic store [OPTIONS] HOST PORT FILE|FOLDER...\n\n"
              "Sends every DICOM file given, and every file below each folder given, to the\n"
              "storage peer at HOST (a dotted IPv4 address) and PORT with C-STORE, all in one\n"
              "association with a presentation context per SOP class and transfer syntax, up to\n"
              "16 requests outstanding when the peer accepts an asynchronous operations window.\n"
              "Files that are not DICOM are counted as failed. Shows progress on a terminal and\n"
              "ends with a summary line. Exit status 1 when any file failed.\n\noptions:\n%s%s",
              kNetOptionsHelp, kTlsOptionsHelp);
}

// Files below a folder are sorted, since directory iteration has no fixed order. A path that is
// not a folder is added unchecked, so a missing file is still in the list and counts as failed
// once Describe cannot load it.
void Collect(const std::filesystem::path &path, std::vector<std::string> &files) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path, error))
      if (entry.is_regular_file(error))
        found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  } else {
    files.push_back(path.string());
  }
}

// Loads the file only to read its identifiers and drops the set on return, so scanning many files
// does not hold them all in memory. False when the load fails or either the SOP class or the
// instance UID is empty.
bool Describe(const std::string &path, Instance &out) {
  VDicomDS set;
  if (set.LoadDS(path.c_str(), 0) != 0)
    return false;
  out.path = path;
  out.sopClass = ElementText(set, VTDIC_TAG(0x0002, 0x0002));
  // The meta group's class comes first; the data set's own is the fallback for a file without it.
  if (out.sopClass.empty())
    out.sopClass = ElementText(set, VTDIC_TAG(0x0008, 0x0016));
  out.sopInstance = ElementText(set, VTDIC_TAG(0x0008, 0x0018));
  out.transfer = StoredTransferSyntax(set);
  return !out.sopClass.empty() && !out.sopInstance.empty();
}

// How many requests the accepted association lets us keep outstanding: one unless the peer
// answered the asynchronous operations window, whose 0 means no limit.
size_t WindowOf(const VDicomAssociate *accept) {
  if (!accept || !accept->IsAsyncOperations())
    return 1;
  const uint16_t invoked = accept->GetInvokedOperations();
  // An answer of 0 gives 16, 4 gives 4, and 40 is cut to 16, the number this side proposed.
  return invoked == 0 ? kWindow : std::min(invoked, kWindow);
}

} // namespace

int RunStore(int argc, char **argv) {
  NetCommandLine line;
  if (const int status =
          ReadNetCommandLine(kCommand, argc, argv, PrintHelp, 3, SIZE_MAX,
                             "give HOST, PORT and at least one file or folder", line);
      status >= 0)
    return status;
  const std::vector<const char *> &positional = line.arguments;
  const uint16_t port = line.port;

  std::vector<std::string> files;
  // Arguments 0 and 1 are HOST and PORT.
  for (size_t i = 2; i < positional.size(); ++i)
    Collect(positional[i], files);
  std::vector<Instance> instances;
  for (const std::string &file : files) {
    Instance instance;
    if (Describe(file, instance)) {
      instances.push_back(std::move(instance));
    } else {
      // Nothing is counted here: the file stays in files but not in instances, and the final
      // subtraction makes it a failure.
      ReportProblem(kCommand, file.c_str(), "not a DICOM file with SOP class and instance");
    }
  }

  std::vector<StorageInstance> proposed;
  for (const Instance &instance : instances)
    proposed.push_back({instance.sopClass, instance.transfer});
  VDicomAssociate request(1);
  ProposeStorageContexts(proposed, request);

  // Up to this many requests outstanding when the peer accepts asynchronous operations: the
  // next files travel while the peer is still storing the last ones.
  request.SetAsyncOperations(1, kWindow, 1);

  unsigned int stored = 0;
  if (!instances.empty()) {
    Scu scu(line.options);
    if (!scu.Open(positional[0], port, request))
      return ReportProblem(kCommand, positional[0], scu.Failure());
    const size_t window = WindowOf(scu.GetAssociate());
    const bool terminal = isatty(STDERR_FILENO);
    // The requests sent and not yet answered, oldest first; each keeps its data set, whose
    // values may still be on their way out.
    struct Outstanding {
      uint16_t messageId;
      const Instance *instance;
      std::unique_ptr<VDicomDS> set;
    };
    std::deque<Outstanding> outstanding;
    // Takes one response; false when the association is gone (what was outstanding failed).
    const auto settle = [&]() {
      // Waits for whichever response comes next, which need not answer the oldest request, so the
      // entry is looked up by message ID. Without an association no answer can come any more, so
      // every waiting file is reported and the queue emptied.
      if (!scu.AwaitResponse()) {
        for (const Outstanding &request : outstanding)
          ReportProblem(kCommand, request.instance->path.c_str(), scu.Failure());
        outstanding.clear();
        return false;
      }
      const auto answered =
          std::find_if(outstanding.begin(), outstanding.end(), [&](const Outstanding &request) {
            return request.messageId == scu.RespondedTo();
          });
      if (answered == outstanding.end())
        return true; // a response to nothing outstanding: nothing to count
      // Success, or one of the warnings (0x0001, 0xBxxx): the peer kept the instance.
      const uint16_t status = scu.Status();
      // 0xB007 masked with 0xF000 is 0xB000 and counts as stored; 0xA700 gives 0xA000 and is
      // reported as refused.
      if (status == 0 || status == 1 || (status & 0xF000) == 0xB000) {
        ++stored;
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", status);
        ReportProblem(kCommand, answered->instance->path.c_str(),
                      std::string("refused with status 0x") + hex);
      }
      // Erased last, because the report above still reads the entry. This also frees the data set
      // and opens a place in the window.
      outstanding.erase(answered);
      return true;
    };
    // Incremented before use, so the first request is 1. The number wraps after 65535, but with at
    // most 16 requests outstanding no two waiting ones share an ID.
    uint16_t messageId = 0;
    bool associated = true;
    for (size_t i = 0; i < instances.size() && associated; ++i) {
      const Instance &instance = instances[i];
      if (terminal)
        std::fprintf(stderr, "\r[%zu/%zu] %s\033[K", i + 1, instances.size(),
                     instance.path.c_str());
      const uint8_t context =
          AcceptedContextFor(scu.GetAssociate(), instance.sopClass, instance.transfer);
      if (!context) {
        ReportProblem(kCommand, instance.path.c_str(),
                      "its SOP class and syntax were not accepted");
        continue;
      }
      // Loaded before waiting for a free place, so the set is ready to go as soon as a response
      // arrives. Memory therefore holds up to one set more than the window.
      auto set = std::make_unique<VDicomDS>();
      const uint16_t loaded = set->LoadDS(instance.path.c_str(), 0);
      // With a window of 1 this waits for each answer before the next request goes out.
      while (associated && outstanding.size() >= window)
        associated = settle();
      if (!associated)
        break;
      // A load error takes the place of the send result: no request goes out, no message ID is
      // used, and both kinds of failure share the report below.
      const int sent =
          loaded ? loaded
                 : scu.SendCStoreRequest(context, ++messageId, instance.sopClass.c_str(),
                                         instance.sopInstance.c_str(), 0, nullptr, 0, set.get());
      if (sent) {
        ReportProblem(kCommand, instance.path.c_str(),
                      "cannot send (result " + std::to_string(sent) + ")");
        // A file that failed to load leaves the association up and the loop goes on; it stops only
        // if the association is gone.
        associated = scu.IsAssociated();
        continue;
      }
      // The pointer into instances stays valid because that vector no longer changes once sending
      // has begun.
      outstanding.push_back({messageId, &instance, std::move(set)});
    }
    // The last requests are still unanswered when the loop ends, and they must be settled before
    // the release to be counted.
    while (associated && !outstanding.empty())
      associated = settle();
    if (terminal)
      std::fprintf(stderr, "\r\033[K");
    scu.Release();
  }
  // Everything not confirmed as stored is a failure, whatever the reason. With 10 files, 2 of them
  // not DICOM and 1 refused, 7 are stored and 3 failed.
  const unsigned int failed = static_cast<unsigned int>(files.size()) - stored;
  std::printf("stored %u of %zu files to %s:%u, %u failed\n", stored, files.size(), positional[0],
              port, failed);
  return failed ? kExitFailure : kExitOk;
}
