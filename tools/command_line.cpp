// Options shared by the subcommands' command lines.
#include <cstring>

#include "command.h"

// Options match as whole words: after the name the argument must end or, for names starting with
// two dashes, continue with '='. So --tool is no match for --to, and -t=x is left for the caller
// to judge.
bool IsHelpOption(const char *argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

bool TakeOptionValue(int argc, char **argv, int *index, std::initializer_list<const char *> names,
                     const char **value) {
  const char *argument = argv[*index];
  for (const char *name : names) {
    const size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0)
      continue;
    if (argument[length] == '\0') {
      *value = *index + 1 < argc ? argv[++*index] : nullptr;
      return true;
    }
    if (argument[length] == '=' && name[1] == '-') {
      *value = argument + length + 1;
      return true;
    }
  }
  return false;
}
