// One-line reports of failures and the words for the library's result codes.
#include <cstdio>
#include <cstring>

#include <vtdic.h>

#include "command.h"

bool IsHelpOption(const char *argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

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
  case VTDIC_ERR_NOT_REPRESENTABLE:
    return "a character the character set cannot hold";
  case VTDIC_ERR_INVALID_TEXT:
    return "a text value holds bytes its character set does not define";
  default:
    return "failed";
  }
}

int ReportResult(const char *command, const char *file, const char *what, uint16_t result) {
  std::fprintf(stderr, "vtdic %s: %s: %s (result %u: %s)\n", command, file, what,
               static_cast<unsigned>(result), ResultText(result));
  return kExitFailure;
}

int ReportUsage(const char *command, const char *message) {
  std::fprintf(stderr, "vtdic %s: %s (see vtdic %s --help)\n", command, message, command);
  return kExitUsage;
}
