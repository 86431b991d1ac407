// What the subcommands of vtdic share: their entry points, exit codes, the reading of options
// and the one-line reports of failures.
#ifndef VTDIC_TOOLS_COMMAND_H
#define VTDIC_TOOLS_COMMAND_H

#include <cstdint>
#include <initializer_list>
#include <string>

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // a file could not be read or written, or is refused
constexpr int kExitUsage = 2;   // the command line is wrong

// Each subcommand takes the arguments that follow its name.
int RunDump(int argc, char **argv);
int RunConvert(int argc, char **argv);
int RunSample(int argc, char **argv);
int RunImage(int argc, char **argv);
int RunEcho(int argc, char **argv);
int RunStore(int argc, char **argv);
int RunServe(int argc, char **argv);
int RunAudio(int argc, char **argv);
int RunFind(int argc, char **argv);
int RunGet(int argc, char **argv);
int RunMove(int argc, char **argv);

// True for -h and --help.
bool IsHelpOption(const char *argument);
// True when argv[*index] is one of names, an option that takes a value: "NAME VALUE", or
// "NAME=VALUE" for a long name. *value is then the value, null when it is missing, and *index
// is on the last argument taken.
bool TakeOptionValue(int argc, char **argv, int *index, std::initializer_list<const char *> names,
                     const char **value);

// "vtdic <command>: <file>: <what>: <cause> (result <code>)" on stderr; returns kExitFailure.
int ReportResult(const char *command, const char *file, const char *what, const std::string &cause,
                 uint16_t result);
// "vtdic <command>: <file>: <text>" on stderr, for what the tool will not do or cannot trust;
// returns kExitFailure.
int ReportProblem(const char *command, const char *file, const std::string &why);
// "vtdic <command>: <file>: warning: <text>" on stderr.
void ReportWarning(const char *command, const char *file, const std::string &text);
// "vtdic <command>: <message> (see vtdic <command> --help)" on stderr; returns kExitUsage.
int ReportUsage(const char *command, const std::string &message);

// The meaning of a result code of loading or saving, in a few words.
const char *ResultText(uint16_t result);

#endif
