// Encoding and form options of the commands that write files.
#include <cstdio>
#include <cstring>

#include <vtdic.h>

#include "command.h"
#include "save_options.h"

namespace {

struct Encoding {
  const char *name;
  uint16_t flags;
};

constexpr Encoding kEncodings[] = {
    {"implicit", VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR},
    {"explicit", VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR},
    {"big-endian", VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR},
    {"deflate", VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR | VTDIC_DS_DEFLATED},
};

constexpr uint16_t kRawForm = VTDIC_DS_RAW | VTDIC_DS_NO_META;

} // namespace

const char kSaveOptionsHelp[] =
    "  -t, --to ENCODING    implicit (implicit VR little endian), explicit (explicit VR little\n"
    "                       endian), big-endian (explicit VR big endian) or deflate (deflated\n"
    "                       explicit VR little endian); default: the input's own. Compressed\n"
    "                       pixel data is always written explicit VR little endian.\n"
    "  --raw                a raw data set: no preamble, no \"DICM\", no meta group\n"
    "  --part10             a DICOM file: preamble, \"DICM\" and meta group\n"
    "  --group-lengths      a group length element before every group, at every level\n"
    "  --defined-lengths    sequences and items with defined lengths, no delimitation items\n";

namespace {

OptionResult ParseSaveOption(int argc, char **argv, int *index, SaveOptions *options) {
  const char *argument = argv[*index];
  if (std::strcmp(argument, "-t") == 0 || std::strcmp(argument, "--to") == 0) {
    if (*index + 1 >= argc)
      return OptionResult::kBad;
    const char *name = argv[++*index];
    for (const Encoding &encoding : kEncodings)
      if (std::strcmp(name, encoding.name) == 0) {
        options->encoding = encoding.flags;
        return OptionResult::kTaken;
      }
    return OptionResult::kBad;
  }
  if (std::strcmp(argument, "--raw") == 0)
    options->form = kRawForm;
  else if (std::strcmp(argument, "--part10") == 0)
    options->form = VTDIC_DS_PART10;
  else if (std::strcmp(argument, "--group-lengths") == 0)
    options->extras |= VTDIC_DS_GROUP_LENGTHS;
  else if (std::strcmp(argument, "--defined-lengths") == 0)
    options->extras |= VTDIC_DS_DEFINED_LENGTHS;
  else
    return OptionResult::kNotMine;
  return OptionResult::kTaken;
}

} // namespace

OptionResult TakeSaveOption(int argc, char **argv, int *index, SaveOptions *options,
                            std::string *refusal) {
  const std::string argument = argv[*index];
  const OptionResult result = ParseSaveOption(argc, argv, index, options);
  if (result == OptionResult::kBad) {
    *refusal = "missing or unknown value of " + argument;
  } else if (result == OptionResult::kNotMine && argument.size() > 1 && argument[0] == '-') {
    *refusal = "unknown option " + argument;
    return OptionResult::kBad;
  }
  return result;
}

int SaveWithOptions(const char *command, VDicomDS &dataSet, const char *file,
                    const SaveOptions &options) {
  uint16_t dataSetFlags = 0;
  dataSet.GetInfoDS(nullptr, &dataSetFlags);
  uint16_t form = options.form;
  if (form == 0 && (dataSetFlags & VTDIC_DS_RAW) != 0)
    form = kRawForm;
  const uint16_t result =
      dataSet.SaveDS(file, static_cast<uint16_t>(form | options.encoding | options.extras));
  return result == VTDIC_OK ? kExitOk : ReportResult(command, file, "cannot save", result);
}
