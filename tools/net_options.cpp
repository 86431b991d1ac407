/*
 * Parses the options the network commands share, prepares TLS and waits on library events.
 * ReadNetCommandLine offers each argument to TakeNetOption, which tries TakeTlsOption first;
 * whatever neither takes is a host, port or further argument. A taker returns true even for a bad
 * value, so callers must check *usage before going on. SecureModeOf and PrepareTls both decide by
 * TlsOptions::Enabled, which keeps the connection's mode and its TLS set-up in step.
 */
#include "net_options.h"

#include <vtdic.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command.h"

namespace {

// Takes a whole decimal number from low to high and leaves *out alone on failure. "80x" fails on
// the trailing text, and "-1" wraps to a huge value above high.
bool ParseNumber(const char *text, uint32_t low, uint32_t high, uint32_t *out) {
  if (!text || !*text)
    return false;
  char *end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end || value < low || value > high)
    return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

} // namespace

bool ParsePort(const char *text, uint16_t *port) {
  uint32_t value = 0;
  if (!ParseNumber(text, 1, 65535, &value))
    return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

bool TakeTlsOption(const char *command, int argc, char **argv, int *index, TlsOptions &options,
                   int *usage) {
  const char *value = nullptr;
  if (std::strcmp(argv[*index], "--tls") == 0) {
    // Both files must follow: with --tls at index 0, argc must be at least 3. The index then moves
    // to the certificate, and the caller's loop steps past it.
    if (*index + 2 >= argc)
      *usage = ReportUsage(command, "--tls needs a key file and a certificate file");
    else {
      options.key = argv[++*index];
      options.certificate = argv[++*index];
    }
    return true;
  }
  if (TakeOptionValue(argc, argv, index, {"--ca"}, &value)) {
    if (!value || !*value)
      *usage = ReportUsage(command, "--ca needs a file of certificates");
    else
      options.ca = value;
    return true;
  }
  return false;
}

uint32_t SecureModeOf(const TlsOptions &options) {
  return options.Enabled() ? kSecureTLS : kSecurePlain;
}

int PrepareTls(VDicomNet &net, const TlsOptions &options, bool server, std::string *why) {
  why->clear();
  if (!options.Enabled())
    return 0;
  tagSSL_CTX_CREATE record{};
  record.size = sizeof record;
  // Without --ca neither flag is set, so the record asks for no CA file and no verify mode.
  if (options.ca) {
    // A server requires the client's certificate, as a client always gets the server's.
    record.flags = VTDIC_TLS_RECORD_CA | VTDIC_TLS_RECORD_VERIFY_MODE;
    record.caFile = options.ca;
    record.verifyMode = server ? 3 : 1;
  }
  int result = net.Initialize(nullptr, kSecureTLS, &record);
  if (result) {
    *why = result == VTDIC_ERR_TLS_CA_FILE
               ? std::string("cannot read the certificates of ") + options.ca
               : "cannot set up TLS";
    return result;
  }
  // The key and certificate go in only after Initialize has succeeded with the TLS context record.
  result = net.SetServerCertificateTLS(options.certificate, 1, options.key);
  if (result)
    *why = std::string("cannot use the key ") + options.key + " with the certificate " +
           options.certificate;
  return result;
}

bool TakeNetOption(const char *command, int argc, char **argv, int *index, NetOptions &options,
                   int *usage) {
  if (TakeTlsOption(command, argc, argv, index, options.tls, usage))
    return true;
  const char *value = nullptr;
  // Both titles share one length check; title points to the option that receives the value.
  const char **title = nullptr;
  if (TakeOptionValue(argc, argv, index, {"--aet"}, &value))
    title = &options.ownTitle;
  else if (TakeOptionValue(argc, argv, index, {"--call"}, &value))
    title = &options.peerTitle;
  if (title) {
    if (!value || !*value || std::strlen(value) > 16)
      *usage = ReportUsage(command, "an AE title has 1 to 16 characters");
    else
      *title = value;
    return true;
  }
  uint32_t number = 0;
  if (TakeOptionValue(argc, argv, index, {"--pdu"}, &value)) {
    // An odd number is refused even within the range: 4097 fails, 4098 passes.
    if (!ParseNumber(value, 4096, 131072, &number) || number % 2)
      *usage = ReportUsage(command, "--pdu takes an even number from 4096 to 131072");
    else
      options.maxPdu = number;
    return true;
  }
  if (TakeOptionValue(argc, argv, index, {"--timeout"}, &value)) {
    if (!ParseNumber(value, 1, 3600, &number))
      *usage = ReportUsage(command, "--timeout takes 1 to 3600 seconds");
    else
      options.timeoutSeconds = number;
    return true;
  }
  return false;
}

int ReadNetCommandLine(const char *command, int argc, char **argv, void (*help)(), size_t least,
                       size_t most, const char *give, NetCommandLine &out) {
  for (int i = 0; i < argc; ++i) {
    // Stays 0 unless a taken option was wrong, so a non-zero value ends the command.
    int usage = 0;
    if (IsHelpOption(argv[i])) {
      help();
      return kExitOk;
    }
    if (TakeNetOption(command, argc, argv, &i, out.options, &usage)) {
      if (usage)
        return usage;
    } else if (argv[i][0] == '-') {
      return ReportUsage(command, std::string("unknown option '") + argv[i] + "'");
    } else {
      out.arguments.push_back(argv[i]);
    }
  }
  // least must be at least 2: the count is tested first so that arguments[1], the port, exists
  // when it is parsed.
  if (out.arguments.size() < least || out.arguments.size() > most ||
      !ParsePort(out.arguments[1], &out.port))
    return ReportUsage(command, give);
  return -1;
}

void Identify(VDicomAssociate &association) {
  association.SetImplementClass(1, VTDIC_IMPLEMENTATION_CLASS_UID);
  association.SetImplementVersion(1, VTDIC_IMPLEMENTATION_VERSION_NAME);
}

// done() is tested before the clock, so it runs at least once even with a limit of 0 seconds. The
// steady clock keeps the limit unaffected by changes to the system time.
bool WaitFor(const std::function<bool()> &done, unsigned int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    VDicomNet::PumpEvents(50);
  }
  return true;
}
