// vtdic: dump, convert and make DICOM files with the library.
#include <cstdio>
#include <cstring>

#include "command.h"

namespace {

// run gets only the arguments after the command's name, so its argv[0] is the first of them, and
// its result becomes the exit status.
struct Subcommand {
  const char *name;
  int (*run)(int argc, char **argv);
  const char *summary;
};

// Both the help text and the lookup read this table, so an entry here is all that main needs to
// offer a command; help lists them in this order.
constexpr Subcommand kSubcommands[] = {
    {"dump", RunDump, "print the elements of DICOM files, one line each"},
    {"convert", RunConvert, "write a DICOM file again in another encoding"},
    {"sample", RunSample, "write a small synthetic CT image"},
    {"image", RunImage, "write a frame as a PNG picture"},
    {"echo", RunEcho, "ask a DICOM peer for a C-ECHO"},
    {"store", RunStore, "send DICOM files to a storage peer in one association"},
    {"serve", RunServe, "receive DICOM files as a storage and verification peer"},
    {"audio", RunAudio, "a waveform group as a WAVE file, or a WAVE file as DICOM audio"},
    {"find", RunFind, "query a DICOM peer with C-FIND"},
    {"get", RunGet, "retrieve instances from a DICOM peer with C-GET"},
    {"move", RunMove, "have a DICOM peer send instances elsewhere with C-MOVE"},
};

void PrintHelp() {
  std::printf("usage: vtdic COMMAND [OPTIONS] ARGUMENTS...\n\ncommands:\n");
  for (const Subcommand &subcommand : kSubcommands)
    std::printf("  %-9s %s\n", subcommand.name, subcommand.summary);
  std::printf("\n`vtdic help COMMAND` or `vtdic COMMAND --help` describes a command; `vtdic\n"
              "--version` prints the version. Exit status: 0 success, 1 a file could not be\n"
              "read or written, or was refused, 2 a wrong command line.\n");
}

// Takes exact names only, without abbreviations; null when there is no match.
const Subcommand *FindSubcommand(const char *name) {
  for (const Subcommand &subcommand : kSubcommands)
    if (std::strcmp(name, subcommand.name) == 0)
      return &subcommand;
  return nullptr;
}

int UnknownCommand(const char *name) {
  std::fprintf(stderr, "vtdic: unknown command '%s' (see vtdic --help)\n", name);
  return kExitUsage;
}

// vtdic help [COMMAND]
int RunHelp(int argc, char **argv) {
  // Also reached from main for a bare help option, which passes a null argv, so argv must not be
  // read before this test.
  if (argc == 0) {
    PrintHelp();
    return kExitOk;
  }
  const Subcommand *subcommand = FindSubcommand(argv[0]);
  if (subcommand == nullptr)
    return UnknownCommand(argv[0]);
  // A writable array, because run takes char ** and a string literal is const. The null after it
  // ends the list as in main's own argv.
  char help[] = "--help";
  char *arguments[] = {help, nullptr};
  return subcommand->run(1, arguments);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "vtdic: no command given (see vtdic --help)\n");
    return kExitUsage;
  }
  if (IsHelpOption(argv[1]))
    return RunHelp(0, nullptr);
  if (std::strcmp(argv[1], "help") == 0)
    return RunHelp(argc - 2, argv + 2);
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vtdic %s\n", VTDIC_TOOL_VERSION);
    return kExitOk;
  }
  // For "vtdic dump a.dcm" argc is 3, so run gets a count of 1 and "a.dcm" as argv[0].
  if (const Subcommand *subcommand = FindSubcommand(argv[1]))
    return subcommand->run(argc - 2, argv + 2);
  return UnknownCommand(argv[1]);
}
