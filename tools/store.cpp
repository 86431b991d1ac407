// vtdic store: sends DICOM files to a storage peer in one association, one presentation
// context per SOP class and transfer syntax found.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "dataset_text.h"
#include "scu.h"
#include "storage_contexts.h"

namespace {

constexpr const char *kCommand = "store";

struct Instance {
  std::string path, sopClass, sopInstance, transfer;
};

void PrintHelp() {
  std::printf("usage: vtdic store [OPTIONS] HOST PORT FILE|FOLDER...\n\n"
              "Sends every DICOM file given, and every file below each folder given, to the\n"
              "storage peer at HOST (a dotted IPv4 address) and PORT with C-STORE, all in one\n"
              "association with a presentation context per SOP class and transfer syntax. Files\n"
              "that are not DICOM are counted as failed. Shows progress on a terminal and ends\n"
              "with a summary line. Exit status 1 when any file failed.\n\noptions:\n%s%s",
              kNetOptionsHelp, kTlsOptionsHelp);
}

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

bool Describe(const std::string &path, Instance &out) {
  VDicomDS set;
  if (set.LoadDS(path.c_str(), 0) != 0)
    return false;
  out.path = path;
  out.sopClass = ElementText(set, VTDIC_TAG(0x0002, 0x0002));
  if (out.sopClass.empty())
    out.sopClass = ElementText(set, VTDIC_TAG(0x0008, 0x0016));
  out.sopInstance = ElementText(set, VTDIC_TAG(0x0008, 0x0018));
  out.transfer = StoredTransferSyntax(set);
  return !out.sopClass.empty() && !out.sopInstance.empty();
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
  for (size_t i = 2; i < positional.size(); ++i)
    Collect(positional[i], files);
  std::vector<Instance> instances;
  unsigned int failed = 0;
  for (const std::string &file : files) {
    Instance instance;
    if (Describe(file, instance)) {
      instances.push_back(std::move(instance));
    } else {
      ReportProblem(kCommand, file.c_str(), "not a DICOM file with SOP class and instance");
      ++failed;
    }
  }

  std::vector<StorageInstance> proposed;
  for (const Instance &instance : instances)
    proposed.push_back({instance.sopClass, instance.transfer});
  VDicomAssociate request(1);
  ProposeStorageContexts(proposed, request);

  unsigned int stored = 0;
  if (!instances.empty()) {
    Scu scu(line.options);
    if (!scu.Open(positional[0], port, request))
      return ReportProblem(kCommand, positional[0], scu.Failure());
    const bool terminal = isatty(STDERR_FILENO);
    uint16_t messageId = 0;
    for (size_t i = 0; i < instances.size(); ++i) {
      const Instance &instance = instances[i];
      if (terminal)
        std::fprintf(stderr, "\r[%zu/%zu] %s\033[K", i + 1, instances.size(),
                     instance.path.c_str());
      const uint8_t context =
          AcceptedContextFor(scu.GetAssociate(), instance.sopClass, instance.transfer);
      if (!context) {
        ReportProblem(kCommand, instance.path.c_str(),
                      "its SOP class and syntax were not accepted");
        ++failed;
        continue;
      }
      VDicomDS set;
      const uint16_t loaded = set.LoadDS(instance.path.c_str(), 0);
      const int sent =
          loaded ? loaded
                 : scu.SendCStoreRequest(context, ++messageId, instance.sopClass.c_str(),
                                         instance.sopInstance.c_str(), 0, nullptr, 0, &set);
      if (sent || !scu.AwaitResponse()) {
        ReportProblem(kCommand, instance.path.c_str(),
                      sent ? "cannot send (result " + std::to_string(sent) + ")" : scu.Failure());
        ++failed;
        if (!scu.IsAssociated())
          break;
        continue;
      }
      // Success, or one of the warnings (0x0001, 0xBxxx): the peer kept the instance.
      const uint16_t status = scu.Status();
      if (status == 0 || status == 1 || (status & 0xF000) == 0xB000) {
        ++stored;
      } else {
        ReportProblem(
            kCommand, instance.path.c_str(), "refused with status 0x" + [&] {
              char hex[8];
              std::snprintf(hex, sizeof hex, "%04X", status);
              return std::string(hex);
            }());
        ++failed;
      }
    }
    if (terminal)
      std::fprintf(stderr, "\r\033[K");
    scu.Release();
  }
  failed = static_cast<unsigned int>(files.size()) - stored;
  std::printf("stored %u of %zu files to %s:%u, %u failed\n", stored, files.size(), positional[0],
              port, failed);
  return failed ? kExitFailure : kExitOk;
}
