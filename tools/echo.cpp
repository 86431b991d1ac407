// vtdic echo: C-ECHO in one association, to see whether a peer answers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "scu.h"

namespace {

// Sends verification requests one at a time over a single association and turns the last status
// into the exit code. The command line is read in two passes: TakeRepeat removes its own option,
// and ReadNetCommandLine handles what remains. The association is released once the requests end,
// whether by success, a nonzero status or a failure to send or receive.
constexpr const char *kCommand = "echo";
constexpr const char *kVerification = "1.2.840.10008.1.1";
constexpr unsigned long kMaxRepeat = 1000000;

void PrintHelp() {
  std::printf("usage: vtdic echo [OPTIONS] HOST PORT\n\n"
              "Asks the peer at HOST (a dotted IPv4 address) and PORT for an association with the\n"
              "verification service, sends one C-ECHO (or N, one after the other) and releases.\n"
              "Exit status 0 when the peer answered each with status 0, 1 otherwise.\n\n"
              "options:\n"
              "  --repeat N           send N C-ECHOs in the association (default 1)\n%s%s",
              kNetOptionsHelp, kTlsOptionsHelp);
}

// Takes --repeat out of the arguments; false (usage reported in *status) when its number is
// not one.
bool TakeRepeat(int argc, char **argv, std::vector<char *> &rest, unsigned long *repeat,
                int *status) {
  for (int i = 0; i < argc; ++i) {
    const char *value = nullptr;
    if (!TakeOptionValue(argc, argv, &i, {"--repeat"}, &value)) {
      rest.push_back(argv[i]);
      continue;
    }
    char *end = nullptr;
    *repeat = value ? std::strtoul(value, &end, 10) : 0;
    // The null test must come first, since end is set only when strtoul ran. An empty value yields
    // 0 and trailing characters leave *end nonzero, so "", "5x" and "0" are all rejected.
    if (!value || *end || *repeat < 1 || *repeat > kMaxRepeat) {
      *status = ReportUsage(kCommand, "--repeat takes 1 to " + std::to_string(kMaxRepeat));
      return false;
    }
  }
  return true;
}

} // namespace

int RunEcho(int argc, char **argv) {
  std::vector<char *> rest;
  unsigned long repeat = 1;
  if (int status = 0; !TakeRepeat(argc, argv, rest, &repeat, &status))
    return status;
  NetCommandLine line;
  // A negative status means carry on; zero or more is an exit code to return at once, so 0 ends
  // the run here too.
  if (const int status = ReadNetCommandLine(kCommand, static_cast<int>(rest.size()), rest.data(),
                                            PrintHelp, 2, 2, "give HOST and PORT", line);
      status >= 0)
    return status;
  const char *host = line.arguments[0];
  const uint16_t port = line.port;

  VDicomAssociate request(1);
  request.AddPresentation(1, 0, kVerification);
  request.AddTransfer(1, "1.2.840.10008.1.2.1");
  request.AddTransfer(1, "1.2.840.10008.1.2");
  Scu scu(line.options);
  // GetResult is asked only after Open succeeded. A peer that accepts the association but not
  // context 1 may leave Failure empty, hence the fallback text.
  if (!scu.Open(host, port, request) || scu.GetAssociate()->GetResult(1) != 0)
    return ReportProblem(kCommand, host,
                         scu.Failure().empty() ? "verification not accepted" : scu.Failure());
  uint16_t status = 0;
  // A nonzero status stops the repeats and is the one printed. Message IDs start at 1 and, being
  // 16 bits wide, wrap to 0 after 65535; each answer is awaited before the next request.
  for (unsigned long i = 0; i < repeat && status == 0; ++i) {
    const int sent = scu.SendCEchoRequest(1, static_cast<uint16_t>(i + 1), kVerification);
    if (sent || !scu.AwaitResponse()) {
      scu.Release();
      return ReportProblem(kCommand, host, sent ? "cannot send the C-ECHO" : scu.Failure());
    }
    status = scu.Status();
  }
  scu.Release();
  std::printf("C-ECHO %s:%u: status 0x%04X\n", host, port, status);
  return status == 0 ? kExitOk : kExitFailure;
}
