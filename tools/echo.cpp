// vtdic echo: one C-ECHO in one association, to see whether a peer answers.
#include <cstdio>
#include <vector>

#include "command.h"
#include "scu.h"

namespace {

constexpr const char *kCommand = "echo";
constexpr const char *kVerification = "1.2.840.10008.1.1";

void PrintHelp() {
  std::printf("usage: vtdic echo [OPTIONS] HOST PORT\n\n"
              "Asks the peer at HOST (a dotted IPv4 address) and PORT for an association with the\n"
              "verification service, sends one C-ECHO and releases. Exit status 0 when the peer\n"
              "answered with status 0, 1 otherwise.\n\noptions:\n%s%s",
              kNetOptionsHelp, kTlsOptionsHelp);
}

} // namespace

int RunEcho(int argc, char **argv) {
  NetCommandLine line;
  if (const int status =
          ReadNetCommandLine(kCommand, argc, argv, PrintHelp, 2, 2, "give HOST and PORT", line);
      status >= 0)
    return status;
  const char *host = line.arguments[0];
  const uint16_t port = line.port;

  VDicomAssociate request(1);
  request.AddPresentation(1, 0, kVerification);
  request.AddTransfer(1, "1.2.840.10008.1.2.1");
  request.AddTransfer(1, "1.2.840.10008.1.2");
  Scu scu(line.options);
  if (!scu.Open(host, port, request) || scu.GetAssociate()->GetResult(1) != 0)
    return ReportProblem(kCommand, host,
                         scu.Failure().empty() ? "verification not accepted" : scu.Failure());
  const int sent = scu.SendCEchoRequest(1, 1, kVerification);
  if (sent || !scu.AwaitResponse()) {
    scu.Release();
    return ReportProblem(kCommand, host, sent ? "cannot send the C-ECHO" : scu.Failure());
  }
  const uint16_t status = scu.Status();
  scu.Release();
  std::printf("C-ECHO %s:%u: status 0x%04X\n", host, port, status);
  return status == 0 ? kExitOk : kExitFailure;
}
