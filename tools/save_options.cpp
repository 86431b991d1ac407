// Encoding and form options of the commands that write files.
#include <cstdio>
#include <cstring>

#include <vtdic.h>

#include "command.h"
#include "failure_cause.h"
#include "save_options.h"

namespace {

// Shared by all compressed targets too, since DICOM encapsulates compressed pixel data in explicit
// VR little endian.
constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;
constexpr int32_t kBestQuality = 2;
constexpr int32_t kSmallestQuality = 255;

struct Encoding {
  const char *name;
  uint16_t flags;
  const char *transferSyntax; // the compressed targets' UID
  bool lossy;
};

// The compressed rows have the same flags as "explicit", so only a non-null transferSyntax tells
// them apart; SaveRefusal relies on that. The lossy column decides whether CheckSaveOptions lets
// --quality through.
constexpr Encoding kEncodings[] = {
    {"implicit", VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR, nullptr, false},
    {"explicit", kExplicitLittle, nullptr, false},
    {"big-endian", VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR, nullptr, false},
    {"deflate", kExplicitLittle | VTDIC_DS_DEFLATED, nullptr, false},
    {"rle", kExplicitLittle, "1.2.840.10008.1.2.5", false},
    {"jpeg-lossless", kExplicitLittle, "1.2.840.10008.1.2.4.70", false},
    {"jpeg-baseline", kExplicitLittle, "1.2.840.10008.1.2.4.50", true},
    {"jpeg-extended", kExplicitLittle, "1.2.840.10008.1.2.4.51", true},
    {"j2k-lossless", kExplicitLittle, "1.2.840.10008.1.2.4.90", false},
    {"j2k", kExplicitLittle, "1.2.840.10008.1.2.4.91", true},
};

// A whole number from 2 to 255, else 0.
int32_t QualityOf(const char *text) {
  // At most three characters keep the value below 1000, so the sum cannot overflow. It also
  // refuses padded forms such as "0010".
  if (text == nullptr || *text == '\0' || std::strlen(text) > 3)
    return 0;
  int32_t value = 0;
  for (const char *p = text; *p; ++p) {
    if (*p < '0' || *p > '9')
      return 0;
    value = value * 10 + (*p - '0');
  }
  // Both bounds are included: "2" and "255" pass, "1" and "256" give 0. As 0 is outside the range,
  // it can also stand for a --quality that was not given.
  return value >= kBestQuality && value <= kSmallestQuality ? value : 0;
}

// The two bits go together whenever a raw data set is written, whether --raw asked for it or the
// data set was raw already.
constexpr uint16_t kRawForm = VTDIC_DS_RAW | VTDIC_DS_NO_META;
// Cuts the form bits out of the flags that GetInfoDS reports, leaving what may be passed on as an
// encoding.
constexpr uint16_t kEncodingBits = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN |
                                   VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR | VTDIC_DS_DEFLATED;

} // namespace

const char kSaveOptionsHelp[] =
    "  -t, --to ENCODING    implicit (implicit VR little endian), explicit (explicit VR little\n"
    "                       endian), big-endian (explicit VR big endian) or deflate (deflated\n"
    "                       explicit VR little endian); or compressed pixel data in\n"
    "                       explicit VR little endian: rle, jpeg-lossless (first-order\n"
    "                       prediction), j2k-lossless (JPEG 2000), and the lossy\n"
    "                       jpeg-baseline (8 bits), jpeg-extended (12 bits) and j2k\n"
    "  --quality Q          of the lossy targets: 2 (best) to 255 (smallest), default 10;\n"
    "                       the JPEG quality factor, or the JPEG 2000 compression ratio\n"
    "  --raw                a raw data set: no preamble, no \"DICM\", no meta group\n"
    "  --part10             a DICOM file: preamble, \"DICM\" and meta group\n"
    "  --group-lengths      a group length element before every group, at every level\n"
    "  --defined-lengths    sequences and items with defined lengths, no delimitation items\n"
    "                       (encapsulated pixel data keeps its undefined length)\n";

namespace {

// Recognises one option and stores it. kBad comes back without a text; TakeSaveOption words the
// refusal.
OptionResult ParseSaveOption(int argc, char **argv, int *index, SaveOptions *options) {
  const char *argument = argv[*index];
  const char *name = nullptr;
  if (TakeOptionValue(argc, argv, index, {"-t", "--to"}, &name)) {
    // A missing value leaves name null, matches no row and ends in kBad. A match sets all four
    // fields, so when -t is repeated the last one wins whole: "-t j2k -t rle" leaves lossy false.
    for (const Encoding &encoding : kEncodings)
      if (name != nullptr && std::strcmp(name, encoding.name) == 0) {
        options->encoding = encoding.flags;
        options->encodingName = encoding.name;
        options->transferSyntax = encoding.transferSyntax;
        options->lossy = encoding.lossy;
        return OptionResult::kTaken;
      }
    return OptionResult::kBad;
  }
  const char *quality = nullptr;
  if (TakeOptionValue(argc, argv, index, {"--quality"}, &quality)) {
    options->quality = QualityOf(quality);
    return options->quality ? OptionResult::kTaken : OptionResult::kBad;
  }
  // The bits add up rather than replace each other, so --raw followed by --part10 leaves both set
  // for CheckSaveOptions to find.
  if (std::strcmp(argument, "--raw") == 0)
    options->form |= kRawForm;
  else if (std::strcmp(argument, "--part10") == 0)
    options->form |= VTDIC_DS_PART10;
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
  // Copied before parsing, which may move the index on to the option's value. The refusal cuts it
  // at "=", so "--quality=1" is reported as --quality.
  const std::string argument = argv[*index];
  const OptionResult result = ParseSaveOption(argc, argv, index, options);
  // A lone "-" is too short to count as an unknown option and stays kNotMine, as does an empty
  // argument.
  if (result == OptionResult::kBad) {
    *refusal = "missing or unknown value of " + argument.substr(0, argument.find('='));
  } else if (result == OptionResult::kNotMine && argument.size() > 1 && argument[0] == '-') {
    *refusal = "unknown option " + argument;
    return OptionResult::kBad;
  }
  return result;
}

// Looks at the collected options, so it must run after the last argument. That way --quality may
// stand before the -t it belongs to.
int CheckSaveOptions(const char *command, const SaveOptions &options) {
  if ((options.form & VTDIC_DS_RAW) && (options.form & VTDIC_DS_PART10))
    return ReportUsage(command, "--raw and --part10 contradict each other");
  if (options.quality != 0 && !options.lossy)
    return ReportUsage(command, "--quality is for -t jpeg-baseline, jpeg-extended and j2k");
  return kExitOk;
}

uint16_t TargetEncoding(VDicomDS &dataSet, const SaveOptions &options) {
  if (options.encoding != 0)
    return options.encoding;
  uint16_t flags = 0;
  dataSet.GetInfoDS(nullptr, &flags);
  return flags & kEncodingBits;
}

// --part10 makes form non-zero without the raw bit, so it turns a raw data set into a DICOM file.
// The data set's own flag counts only when neither form option was given.
bool TargetIsRaw(VDicomDS &dataSet, const SaveOptions &options) {
  uint16_t flags = 0;
  dataSet.GetInfoDS(nullptr, &flags);
  return (options.form & VTDIC_DS_RAW) || (options.form == 0 && (flags & VTDIC_DS_RAW));
}

// Call it before any transcoding, while the data set still has its own flags. "-t rle --raw" meets
// the first refusal. The second covers "-t deflate --raw", but also a data set that is already raw
// and deflated and is saved with no options at all.
std::string SaveRefusal(VDicomDS &dataSet, const SaveOptions &options) {
  if (TargetIsRaw(dataSet, options) && options.transferSyntax != nullptr)
    return "a raw data set names no transfer syntax, so no reader could tell its pixel data is "
           "compressed: write a DICOM file (--part10)";
  if (TargetIsRaw(dataSet, options) && (TargetEncoding(dataSet, options) & VTDIC_DS_DEFLATED))
    return "a raw deflated data set names its encoding nowhere, so no reader can tell it is "
           "deflated: write a DICOM file (--part10) or another encoding";
  return {};
}

// Applies form, encoding and extras only; a compressed target must have been transcoded before.
int SaveWithOptions(const char *command, VDicomDS &dataSet, const char *file,
                    const SaveOptions &options, uint64_t bytesNeeded) {
  // States the raw form outright even when it comes from the data set, which adds the bit for no
  // meta group. Otherwise a form or encoding of 0 adds no bits and leaves the choice to the data
  // set.
  const uint16_t form = TargetIsRaw(dataSet, options) ? kRawForm : options.form;
  const uint16_t result =
      dataSet.SaveDS(file, static_cast<uint16_t>(form | options.encoding | options.extras));
  if (result == VTDIC_OK)
    return kExitOk;
  return ReportResult(command, file, "cannot save", SaveFailureCause(file, result, bytesNeeded),
                      result);
}
