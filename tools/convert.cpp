// vtdic convert: loads a file and saves it again with the chosen encoding, compression and
// form.
#include <cstdio>
#include <cstring>
#include <string>

#include <vtdic.h>

#include "command.h"
#include "encoding_text.h"
#include "failure_cause.h"
#include "save_options.h"
#include "transcode.h"

namespace {

// Reads the command line, then takes one data set through load, refusal checks, optional UTF-8
// conversion, transcoding and saving. The steps share that in-memory data set, and the first one
// that fails ends the run with its exit status. The refusals look at the data set as loaded, so
// they must come before the steps that change it. Saving comes last, so an earlier failure never
// gets as far as writing the output.
constexpr const char *kCommand = "convert";
constexpr uint32_t kDirectoryRecordSequence = VTDIC_TAG(0x0004, 0x1220);
// Compared for equality with the whole target encoding, so a target with any further flag, such as
// deflated, does not pass as plain explicit little endian.
constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;

void PrintHelp() {
  std::printf(
      "usage: vtdic convert [OPTIONS] IN OUT\n\n"
      "Loads IN and writes its data set to OUT. Without options OUT keeps IN's encoding and\n"
      "form (a raw data set stays raw); compressed pixel data keeps its transfer syntax. What\n"
      "is written, whatever IN had:\n"
      "  - sequences and items of undefined length ending with delimitation items, unless\n"
      "    --defined-lengths; encapsulated pixel data always has undefined length;\n"
      "  - no group length elements except (0002,0000) of a DICOM file's meta group, unless\n"
      "    --group-lengths; those of IN are not copied, the lengths are computed for OUT;\n"
      "  - (0002,0010) naming the transfer syntax written; no data set trailing padding.\n"
      "OUT is written under a temporary name beside it and renamed: a failure leaves an\n"
      "existing OUT as it was.\n\n"
      "With a compressed -t the frames are decoded to their stored values and coded again,\n"
      "one at a time (a lossless target gives back every stored value); a native -t of\n"
      "compressed pixel data decodes them. Lossy coding sets Lossy Image Compression with\n"
      "its ratio and method. Several frames show their progress on a terminal.\n"
      "Refused, with exit status 1: a target that cannot hold the image (JPEG above 16 bits,\n"
      "baseline above 8 bits stored, jpeg-extended other than 12, lossy JPEG of signed\n"
      "samples, lossy palette colour), --raw for compressed pixel data or with -t deflate (a\n"
      "raw data set names no transfer syntax), a DICOMDIR in another encoding than explicit\n"
      "VR little endian, and an incomplete IN (truncated or damaged) unless\n"
      "--allow-incomplete.\n\noptions:\n%s"
      "  --allow-incomplete   write what was read of an incomplete IN, with a warning\n"
      "  --utf8               every text value in UTF-8, every Specific Character Set\n"
      "                       (0008,0005) ISO_IR 192; refused when a value holds bytes\n"
      "                       its character set does not define\n\n"
      "An option's value may follow it or be joined to it: -t explicit, --to=explicit.\n",
      kSaveOptionsHelp);
}

// Either sign is enough: a data set whose class code cannot be had still counts as a directory
// when it holds the directory record sequence.
bool IsDirectory(VDicomDS &dataSet) {
  uint32_t classCode = 0;
  return (dataSet.GetClass(&classCode) != 0 && classCode == VTDIC_CLASS_BASIC_DIRECTORY) ||
         dataSet.FindFirstElement(nullptr, kDirectoryRecordSequence, 1) != nullptr;
}

// Why the data set cannot honestly be written as the options ask, or empty.
std::string Refusal(VDicomDS &dataSet, const SaveOptions &options) {
  const std::string compression = CompressionOf(dataSet);
  // Applies while options.encoding is 0; with an encoding chosen, the later checks decide whether
  // the target can be written.
  if (!compression.empty() && options.encoding == 0 && TargetIsRaw(dataSet, options))
    return "refused: the pixel data is compressed (" + compression + ") and a raw data set " +
           "names no transfer syntax, so no reader could tell (write a DICOM file, --part10)";
  if (IsDirectory(dataSet) && TargetEncoding(dataSet, options) != kExplicitLittle)
    return "refused: a DICOMDIR is always explicit VR little endian (use -t explicit)";
  // The general save checks come last, so the two more specific messages above win when several
  // reasons apply. An empty text from here means the conversion may go on.
  if (std::string refusal = SaveRefusal(dataSet, options); !refusal.empty())
    return "refused: " + refusal;
  return {};
}

// The load as a user should see it: a failure with its cause, an incomplete input refused
// unless asked for.
int Load(VDicomDS &dataSet, const char *input, bool allowIncomplete) {
  // A truncated or damaged file can still load with VTDIC_OK, which is why completeness is a
  // separate question after the result code.
  const uint16_t result = dataSet.LoadDS(input, 0);
  if (result != VTDIC_OK)
    return ReportResult(kCommand, input, "cannot load", LoadFailureCause(input, result), result);
  if (dataSet.IsIncompleteDS() && !allowIncomplete)
    return ReportProblem(kCommand, input,
                         IncompleteCause(input) +
                             "; refused (--allow-incomplete writes what was read)");
  return kExitOk;
}

} // namespace

int RunConvert(int argc, char **argv) {
  SaveOptions options;
  bool allowIncomplete = false;
  bool utf8 = false;
  const char *files[2] = {};
  int fileCount = 0;
  // Options and files may be mixed in any order. Whatever no option test takes is counted as a
  // file.
  for (int i = 0; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      return kExitOk;
    }
    if (std::strcmp(argv[i], "--allow-incomplete") == 0) {
      allowIncomplete = true;
      continue;
    }
    if (std::strcmp(argv[i], "--utf8") == 0) {
      utf8 = true;
      continue;
    }
    std::string refusal;
    // Receives the address of i so that it can step past a value given as the next argument; the
    // loop's own increment then moves on to the argument after it.
    const OptionResult taken = TakeSaveOption(argc, argv, &i, &options, &refusal);
    if (taken == OptionResult::kBad)
      return ReportUsage(kCommand, refusal);
    if (taken == OptionResult::kTaken)
      continue;
    // Tested before storing, so a third name never writes past the end of files.
    if (fileCount == 2)
      return ReportUsage(kCommand, "more than two files given");
    files[fileCount++] = argv[i];
  }
  if (fileCount != 2)
    return ReportUsage(kCommand, "give an input and an output file");
  // Done before loading, so a bad combination of options is reported without reading the input.
  if (const int status = CheckSaveOptions(kCommand, options); status != kExitOk)
    return status;

  VDicomDS dataSet;
  if (const int status = Load(dataSet, files[0], allowIncomplete); status != kExitOk)
    return status;
  if (const std::string refusal = Refusal(dataSet, options); !refusal.empty())
    return ReportProblem(kCommand, files[0], refusal);
  // Without --utf8 the result is simply VTDIC_OK and the branch is skipped. The conversion changes
  // the data set in memory, and a failure returns before transcoding or saving.
  if (const uint16_t result = utf8 ? dataSet.ConvertUTF8DS(0) : uint16_t{VTDIC_OK};
      result != VTDIC_OK)
    return ReportResult(kCommand, files[0], "cannot convert to UTF-8", ResultText(result), result);
  // Reached for an incomplete input when --allow-incomplete was given, since Load has turned it
  // away otherwise.
  if (dataSet.IsIncompleteDS())
    ReportWarning(kCommand, files[0], IncompleteCause(files[0]) + "; writing only what was read");
  if (const int status = TranscodeForSave(kCommand, files[0], dataSet, options); status != kExitOk)
    return status;
  // The input's size is taken before SaveWithOptions starts, so it is still that of the original
  // when both names are the same file.
  return SaveWithOptions(kCommand, dataSet, files[1], options, FileSize(files[0]));
}
