// What the subcommands of vtdic share: their entry points, exit codes and the one-line reports
// of failures.
#ifndef VTDIC_TOOLS_COMMAND_H
#define VTDIC_TOOLS_COMMAND_H

#include <cstdint>

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // a file could not be read or written
constexpr int kExitUsage = 2;   // the command line is wrong

// Each subcommand takes the arguments that follow its name.
int RunDump(int argc, char **argv);
int RunConvert(int argc, char **argv);
int RunSample(int argc, char **argv);

// True for -h and --help.
bool IsHelpOption(const char *argument);

// "vtdic <command>: <file>: <what> (result <code>: <meaning>)" on stderr; returns kExitFailure.
int ReportResult(const char *command, const char *file, const char *what, uint16_t result);
// "vtdic <command>: <message> (see vtdic <command> --help)" on stderr; returns kExitUsage.
int ReportUsage(const char *command, const char *message);

// The meaning of a result code of loading or saving, in a few words.
const char *ResultText(uint16_t result);

#endif
