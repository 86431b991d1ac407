// vtdic: dump, convert and make DICOM files with the library.
#include <cstdio>
#include <cstring>

#include "command.h"

namespace {

struct Subcommand {
  const char *name;
  int (*run)(int argc, char **argv);
  const char *summary;
};

constexpr Subcommand kSubcommands[] = {
    {"dump", RunDump, "print the elements of DICOM files, one line each"},
    {"convert", RunConvert, "write a DICOM file again in another encoding"},
    {"sample", RunSample, "write a small synthetic CT image"},
};

void PrintHelp() {
  std::printf("usage: vtdic COMMAND [OPTIONS] ARGUMENTS...\n\ncommands:\n");
  for (const Subcommand &subcommand : kSubcommands)
    std::printf("  %-9s %s\n", subcommand.name, subcommand.summary);
  std::printf("\n`vtdic COMMAND --help` describes a command. Exit status: 0 success, 1 a file could\n"
              "not be read or written, 2 a wrong command line.\n");
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "vtdic: no command given (see vtdic --help)\n");
    return kExitUsage;
  }
  if (IsHelpOption(argv[1])) {
    PrintHelp();
    return kExitOk;
  }
  for (const Subcommand &subcommand : kSubcommands)
    if (std::strcmp(argv[1], subcommand.name) == 0)
      return subcommand.run(argc - 2, argv + 2);
  std::fprintf(stderr, "vtdic: unknown command '%s' (see vtdic --help)\n", argv[1]);
  return kExitUsage;
}
