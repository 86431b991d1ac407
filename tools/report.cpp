// One-line reports of failures and the words for the library's result codes.
#include <cstdio>

#include <vtdic.h>

#include "command.h"

// Returns string literals, so the pointer stays valid and nobody frees it. A code without a case
// here reads as "failed", whatever its number.
const char *ResultText(uint16_t result) {
  switch (result) {
  case VTDIC_OK:
    return "success";
  case VTDIC_ERR_MEMORY:
    return "out of memory";
  case VTDIC_ERR_OPEN:
    return "cannot open or create the file";
  case VTDIC_ERR_READ:
    return "read failed";
  case VTDIC_ERR_WRITE:
    return "write failed";
  case VTDIC_ERR_NOT_DICOM:
    return "not a DICOM file, or no encoding reads it";
  case VTDIC_ERR_ARGUMENT:
    return "invalid argument";
  case VTDIC_ERR_LIMIT:
    return "inflates past the inflation limit";
  case VTDIC_ERR_NOT_REPRESENTABLE:
    return "a character the character set cannot hold";
  case VTDIC_ERR_INVALID_TEXT:
    return "a text value holds bytes its character set does not define";
  default:
    return "failed";
  }
}

// Prints the number beside the cause because ResultText gives the same word to codes it does not
// list. The return value is constant, so a command can report and leave in one statement.
int ReportResult(const char *command, const char *file, const char *what, const std::string &cause,
                 uint16_t result) {
  std::fprintf(stderr, "vtdic %s: %s: %s: %s (result %u)\n", command, file, what, cause.c_str(),
               static_cast<unsigned>(result));
  return kExitFailure;
}

int ReportProblem(const char *command, const char *file, const std::string &why) {
  std::fprintf(stderr, "vtdic %s: %s: %s\n", command, file, why.c_str());
  return kExitFailure;
}

// Returns nothing: a warning does not decide the exit status, so the command carries on.
void ReportWarning(const char *command, const char *file, const std::string &text) {
  std::fprintf(stderr, "vtdic %s: %s: warning: %s\n", command, file, text.c_str());
}

// Names no file, since the command line itself is at fault, and returns kExitUsage so that scripts
// can tell this from a failed run.
int ReportUsage(const char *command, const std::string &message) {
  std::fprintf(stderr, "vtdic %s: %s (see vtdic %s --help)\n", command, message.c_str(), command);
  return kExitUsage;
}
