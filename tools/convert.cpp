// vtdic convert: loads a file and saves it again with the chosen encoding and form.
#include <cstdio>
#include <cstring>
#include <string>

#include <vtdic.h>

#include "command.h"
#include "save_options.h"

namespace {

constexpr const char *kCommand = "convert";

void PrintHelp() {
  std::printf("usage: vtdic convert [OPTIONS] IN OUT\n\n"
              "Loads IN and writes its data set to OUT. Without options OUT keeps IN's encoding\n"
              "and form (a raw data set stays raw).\n\noptions:\n%s"
              "  --utf8               every text value in UTF-8, every Specific Character Set\n"
              "                       (0008,0005) ISO_IR 192; refused when a value holds bytes\n"
              "                       its character set does not define\n",
              kSaveOptionsHelp);
}

} // namespace

int RunConvert(int argc, char **argv) {
  SaveOptions options;
  bool utf8 = false;
  const char *files[2] = {};
  int fileCount = 0;
  for (int i = 0; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
      continue;
    }
    std::string refusal;
    const OptionResult taken = TakeSaveOption(argc, argv, &i, &options, &refusal);
    if (taken == OptionResult::kBad)
      return ReportUsage(kCommand, refusal.c_str());
    if (taken == OptionResult::kTaken)
      continue;
    if (fileCount == 2)
      return ReportUsage(kCommand, "more than two files given");
    files[fileCount++] = argv[i];
  }
  if (fileCount != 2)
    return ReportUsage(kCommand, "give an input and an output file");

  VDicomDS dataSet;
  uint16_t result = dataSet.LoadDS(files[0], 0);
  if (result != VTDIC_OK)
    return ReportResult(kCommand, files[0], "cannot load", result);
  if (utf8 && (result = dataSet.ConvertUTF8DS(0)) != VTDIC_OK)
    return ReportResult(kCommand, files[0], "cannot convert to UTF-8", result);
  return SaveWithOptions(kCommand, dataSet, files[1], options);
}
