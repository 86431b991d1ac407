// What the network subcommands share: the AE titles and maximum PDU length of their command
// lines, and waiting on the library's events with a time limit.
#ifndef VTDIC_TOOLS_NET_OPTIONS_H
#define VTDIC_TOOLS_NET_OPTIONS_H

#include <vtdic/associate.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VDicomNet;

// --tls KEY CERT: TLS with our key and certificate (PEM); --ca FILE: the peer's certificate
// must be signed by one of the certificates in FILE (a server then requires one).
struct TlsOptions {
  const char *key = nullptr;
  const char *certificate = nullptr;
  const char *ca = nullptr;
  bool Enabled() const { return certificate != nullptr; }
};

constexpr const char *kTlsOptionsHelp =
    "  --tls KEY CERT       TLS 1.2 or later, with our private key and certificate (PEM)\n"
    "  --ca FILE            trusted certificates (PEM): the peer must show one they signed\n";

// True when argv[*index] is one of the options above (taken, or reported and *usage set).
bool TakeTlsOption(const char *command, int argc, char **argv, int *index, TlsOptions &options,
                   int *usage);
// The security mode the options ask for.
uint32_t SecureModeOf(const TlsOptions &options);
// Sets up a connection object made in that mode: its TLS context, key and certificate. 0, or
// the library's result; "" or what went wrong in *why.
int PrepareTls(VDicomNet &net, const TlsOptions &options, bool server, std::string *why);

struct NetOptions {
  const char *ownTitle = "VTDIC";    // --aet
  const char *peerTitle = "ANY-SCP"; // --call
  uint32_t maxPdu = 16384;           // --pdu
  unsigned int timeoutSeconds = 30;  // --timeout
  TlsOptions tls;                    // --tls, --ca
};

constexpr const char *kNetOptionsHelp =
    "  --aet TITLE          our AE title (default VTDIC)\n"
    "  --call TITLE         the peer's AE title (default ANY-SCP)\n"
    "  --pdu BYTES          the largest P-DATA-TF PDU we take, 4096 to 131072 (default 16384)\n"
    "  --timeout SECONDS    how long to wait for the peer each time (default 30)\n";
// with kTlsOptionsHelp after it

// True when argv[*index] is one of the options above (taken, or reported and *usage set).
bool TakeNetOption(const char *command, int argc, char **argv, int *index, NetOptions &options,
                   int *usage);
// A requester's command line: HOST PORT and more arguments, and the options above.
struct NetCommandLine {
  NetOptions options;
  std::vector<const char *> arguments; // HOST, PORT and the rest, in order
  uint16_t port = 0;
};
// -1 when the command is to go on, else the exit status (help printed, or a usage error
// naming what to give when the arguments are fewer than least or more than most).
int ReadNetCommandLine(const char *command, int argc, char **argv, void (*help)(), size_t least,
                       size_t most, const char *give, NetCommandLine &out);
// Parses a port number; false when it is not one.
bool ParsePort(const char *text, uint16_t *port);
// Our Implementation Class UID and Version Name in a request or accept we send: peers may
// refuse an association without them.
void Identify(VDicomAssociate &association);
// Pumps the calling thread's events until done() holds; false when the limit passed first.
bool WaitFor(const std::function<bool()> &done, unsigned int seconds);

#endif
