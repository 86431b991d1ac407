// vtdic audio: a waveform group of a DICOM file as a WAVE file, or a WAVE file as a DICOM
// audio waveform (Basic Voice Audio for 8 kHz mono, else General Audio) with the patient and
// study attributes given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

#include "command.h"
#include "failure_cause.h"
#include "moment.h"
#include "save_options.h"
#include "uid_maker.h"

namespace {

// Converts between DICOM waveform groups and WAVE files, in a direction chosen by whether --from
// was given. RunAudio lets ParseArguments fill one Arguments object, then hands it to FromWave or
// ToWave, which index its file list without checking it again, so the count check in
// ParseArguments has to come first. Both directions pass the samples through a
// VDicomWaveformGroup, which does the WAVE reading and writing, while a VDicomDS stands for the
// DICOM side. Failures are reported where they occur, and the status of that report becomes the
// result of the command.
constexpr const char *kCommand = "audio";
constexpr const char *kBasicVoiceAudio = "1.2.840.10008.5.1.4.1.1.9.4.1";
constexpr const char *kGeneralAudio = "1.2.840.10008.5.1.4.1.1.9.4.2";
constexpr double kVoiceRate = 8000.0; // the one rate Basic Voice Audio takes
// Added to the sample bytes in FromWave as an allowance for everything in the output that is not
// samples.
constexpr uint64_t kAttributeBytes = 4096;

void PrintHelp() {
  std::printf(
      "usage: vtdic audio [--group N] IN.dcm OUT.wav\n"
      "       vtdic audio --from IN.wav [PATIENT AND STUDY OPTIONS] OUT.dcm\n\n"
      "The first form writes waveform group N (counted from 1, default 1) of a DICOM file as a\n"
      "WAVE file of 8-bit samples: groups of one or two channels of unsigned 8-bit (UB), A-law\n"
      "(AB) or mu-law (MB) samples. The second form stores a WAVE file (PCM of 8 or 16 bits,\n"
      "A-law, mu-law; mono or stereo; 16-bit PCM keeps its high bytes) as a Basic Voice Audio\n"
      "waveform when it is 8 kHz mono, else as a General Audio waveform, in explicit VR little\n"
      "endian with new UIDs.\n\noptions of --from (text in UTF-8):\n"
      "  --patient-name NAME        Patient's Name, as Family^Given (default empty)\n"
      "  --patient-id ID            Patient ID (default empty)\n"
      "  --birth-date YYYYMMDD      Patient's Birth Date (default empty)\n"
      "  --sex M|F|O                Patient's Sex (default empty)\n"
      "  --study-uid UID            Study Instance UID (default: a new one)\n"
      "  --study-id ID              Study ID (default empty)\n"
      "  --accession NUMBER         Accession Number (default empty)\n"
      "  --study-description TEXT   Study Description\n"
      "  --referring NAME           Referring Physician's Name (default empty)\n"
      "An option's value may follow it or be joined to it: --group 2, --group=2.\n");
}

// The patient and study attributes of --from, by tag; the option names them.
struct TextOption {
  const char *name;
  uint32_t tag;
  // Null and empty differ: an empty string stores the element without a value, while null leaves
  // the element out, or for the Study Instance UID asks PutAttributes for a new one.
  const char *value;
  bool text; // a character string (else a date, code or UID as it is stored)
};

// Holds pointers to the argument strings, not copies, so those strings must outlive it. Only
// ToWave reads the group and only FromWave, through PutAttributes, reads the texts; giving either
// in the other direction is accepted and has no effect.
struct Arguments {
  const char *from = nullptr;
  uint32_t group = 1;
  std::vector<const char *> files;
  std::vector<TextOption> texts = {
      {"--patient-name", VTDIC_TAG(0x0010, 0x0010), "", true},
      {"--patient-id", VTDIC_TAG(0x0010, 0x0020), "", true},
      {"--birth-date", VTDIC_TAG(0x0010, 0x0030), "", false},
      {"--sex", VTDIC_TAG(0x0010, 0x0040), "", false},
      {"--study-uid", VTDIC_TAG(0x0020, 0x000D), nullptr, false},
      {"--study-id", VTDIC_TAG(0x0020, 0x0010), "", true},
      {"--accession", VTDIC_TAG(0x0008, 0x0050), "", true},
      {"--study-description", VTDIC_TAG(0x0008, 0x1030), nullptr, true},
      {"--referring", VTDIC_TAG(0x0008, 0x0090), "", true},
  };
};

// kExitOk, or the status to end with (help printed, usage reported).
int ParseArguments(int argc, char **argv, Arguments *arguments, bool *help) {
  *help = false;
  // Starts at 0, so argv must begin with the first argument after the command name.
  for (int i = 0; i < argc; ++i) {
    // Ends the parse at once, so later arguments and the file count are not checked; the caller
    // must look at *help before using the files.
    if (IsHelpOption(argv[i])) {
      *help = true;
      PrintHelp();
      return kExitOk;
    }
    const char *value = nullptr;
    const std::string option = argv[i];
    // The index goes in by pointer because a value may be the next argument, which the loop must
    // then not read as a file name.
    if (TakeOptionValue(argc, argv, &i, {"--from"}, &value)) {
      if (!value)
        return ReportUsage(kCommand, "--from takes a WAVE file");
      arguments->from = value;
      continue;
    }
    if (TakeOptionValue(argc, argv, &i, {"--group"}, &value)) {
      char *end = nullptr;
      const unsigned long long number = value ? std::strtoull(value, &end, 10) : 0;
      // A missing or empty value gives 0 and fails the lower bound, and trailing characters as in
      // "2x" leave *end nonzero. A number too large for strtoull comes back as its maximum and
      // fails the upper bound, so the cast below cannot truncate.
      if (!value || *end != '\0' || number < 1 || number > 0xFFFE)
        return ReportUsage(kCommand, "--group takes a group number from 1");
      arguments->group = static_cast<uint32_t>(number);
      continue;
    }
    bool taken = false;
    for (TextOption &text : arguments->texts)
      if (TakeOptionValue(argc, argv, &i, {text.name}, &value)) {
        if (!value)
          return ReportUsage(kCommand, std::string(text.name) + " takes a value");
        text.value = value;
        taken = true;
      }
    if (taken)
      continue;
    // A lone "-" has size 1 and therefore counts as a file name, not as an unknown option.
    if (option.size() > 1 && option[0] == '-')
      return ReportUsage(kCommand, "unknown option " + option);
    arguments->files.push_back(argv[i]);
  }
  // With --from the input is already named, so only the output remains; otherwise the list holds
  // input, then output.
  const size_t wanted = arguments->from ? 1 : 2;
  if (arguments->files.size() != wanted)
    return ReportUsage(kCommand, arguments->from ? "give one output file after --from IN.wav"
                                                 : "give an input and an output file");
  return kExitOk;
}

// Stores UTF-8 text through the library's conversion, so PutAttributes must have set the Specific
// Character Set (0008,0005) first. An empty value leaves the inserted element without a value and
// still succeeds.
bool PutText(VDicomDS &ds, uint32_t tag, const std::string &value) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  return element && (value.empty() || ds.SetUTF8Value(element, value.c_str()) == VTDIC_OK);
}

// A value in its stored form (dates, times, numbers, codes, UIDs).
bool PutValue(VDicomDS &ds, uint32_t tag, const std::string &value) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  return element && (value.empty() ||
                     ds.SetBinaryValue(element, value.data(), static_cast<uint32_t>(value.size())));
}

// Patient, study, series, equipment, waveform identification, acquisition context and SOP
// common attributes of an audio waveform of the class given.
bool PutAttributes(VDicomDS &ds, const Arguments &arguments, const char *sopClass) {
  // Read once, so that all dates and times of the object agree, even when the command runs across
  // midnight.
  const Moment now = Now();
  const std::string instance = MakeUid();
  // The character set stands first because the patient and study texts stored later depend on it.
  // The value at (0008,002A) is date and time joined: 20240131 and 101500 would give
  // 20240131101500.
  const struct {
    uint32_t tag;
    std::string value;
  } values[] = {
      {VTDIC_TAG(0x0008, 0x0005), "ISO_IR 192"}, {VTDIC_TAG(0x0008, 0x0012), now.date},
      {VTDIC_TAG(0x0008, 0x0013), now.time},     {VTDIC_TAG(0x0008, 0x0016), sopClass},
      {VTDIC_TAG(0x0008, 0x0018), instance},     {VTDIC_TAG(0x0008, 0x0020), now.date},
      {VTDIC_TAG(0x0008, 0x0023), now.date},     {VTDIC_TAG(0x0008, 0x002A), now.date + now.time},
      {VTDIC_TAG(0x0008, 0x0030), now.time},     {VTDIC_TAG(0x0008, 0x0033), now.time},
      {VTDIC_TAG(0x0008, 0x0060), "AU"},         {VTDIC_TAG(0x0008, 0x0070), "vtdic"},
      {VTDIC_TAG(0x0020, 0x000E), MakeUid()},    {VTDIC_TAG(0x0020, 0x0011), "1"},
      {VTDIC_TAG(0x0020, 0x0013), "1"},
  };
  for (const auto &value : values)
    if (!PutValue(ds, value.tag, value.value))
      return false;
  // A null value that is not the study UID, such as a study description not given, passes both
  // tests and adds no element.
  for (const TextOption &text : arguments.texts) {
    const bool uid = text.tag == VTDIC_TAG(0x0020, 0x000D);
    const char *value = uid && !text.value ? nullptr : text.value;
    if (uid && !value && !PutValue(ds, text.tag, MakeUid()))
      return false;
    if (value && !(text.text ? PutText(ds, text.tag, value) : PutValue(ds, text.tag, value)))
      return false;
  }
  // Acquisition Context Sequence: present, without items.
  return ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0040, 0x0555), VTDIC_VR_CODE('S', 'Q'), 1, 0);
}

int FromWave(const Arguments &arguments) {
  const char *input = arguments.from;
  const char *output = arguments.files[0];
  VDicomWaveformGroup group;
  // The library returns zero for success, so any nonzero result enters the branch. Only a failure
  // to open the file is explained by LoadFailureCause; the other causes are worded for WAVE input.
  if (const uint16_t result = group.LoadAudio(input, 0))
    return ReportResult(kCommand, input, "cannot load the audio",
                        result == VTDIC_ERR_OPEN ? LoadFailureCause(input, result)
                        : result == VTDIC_ERR_NOT_DICOM
                            ? "a format other than PCM, A-law and mu-law in one or two channels"
                            : "not a usable WAVE file",
                        result);
  // Both conditions must hold: 8000 Hz stereo or 44100 Hz mono becomes General Audio. The exact
  // comparison works because 8000 is represented exactly in a double.
  const bool voice = group.GetNumberOfChannels() == 1 && group.GetSamplingFrequency() == kVoiceRate;
  tagDICOMCODESEQUENCEITEM source{};
  source.size = VTDIC_CODESEQUENCEITEM_SIZE;
  source.codeValue = const_cast<char *>("109110");
  source.codingSchemeDesignator = const_cast<char *>("DCM");
  source.codeMeaning = const_cast<char *>("Voice");
  // Every channel gets the same source code, so both sides of a stereo recording are marked as
  // voice. This happens before the group is added to the data set below.
  for (uint32_t c = 0; c < group.GetNumberOfChannels(); ++c)
    if (group.GetChannel(c)->SetChannelSource(&source) != VTDIC_OK)
      return ReportResult(kCommand, output, "cannot build the data set", "out of memory",
                          VTDIC_ERR_MEMORY);
  VDicomDS ds;
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 0);
  if (!PutAttributes(ds, arguments, voice ? kBasicVoiceAudio : kGeneralAudio))
    return ReportProblem(kCommand, output,
                         "cannot set the patient and study attributes "
                         "(a text the character set cannot hold?)");
  if (const uint16_t result = ds.AddWaveformGroup(&group, 0, VTDIC_APPEND))
    return ReportResult(kCommand, output, "cannot store the waveform", ResultText(result), result);
  // One byte per sample, as the group holds 8-bit samples. Widening before the multiplication
  // keeps long recordings from wrapping at 32 bits. Ten seconds of 8 kHz mono give 80000 + 4096 =
  // 84096 bytes.
  const uint64_t bytes =
      uint64_t{group.GetNumberOfSamplesPerChannel()} * group.GetNumberOfChannels() +
      kAttributeBytes;
  return SaveWithOptions(kCommand, ds, output, SaveOptions{}, bytes);
}

int ToWave(const Arguments &arguments) {
  const char *input = arguments.files[0];
  const char *output = arguments.files[1];
  VDicomDS ds;
  if (const uint16_t result = ds.LoadDS(input, 0))
    return ReportResult(kCommand, input, "loading failed", LoadFailureCause(input, result), result);
  const uint32_t count = ds.GetWaveformGroupCount();
  // Also catches a file without waveforms, where the count is 0 and even the default group 1 is
  // too high.
  if (arguments.group > count)
    return ReportProblem(kCommand, input,
                         "no waveform group " + std::to_string(arguments.group) +
                             " (the file has " + std::to_string(count) + ")");
  VDicomWaveformGroup group;
  // The option counts from 1 and the library from 0; the parser's lower bound of 1 keeps the
  // subtraction from wrapping.
  if (const uint16_t result = ds.GetWaveformGroup(arguments.group - 1, &group))
    return ReportResult(kCommand, input, "cannot read the waveform group",
                        result == VTDIC_ERR_NOT_DICOM ? "a sample layout the library does not hold"
                                                      : ResultText(result),
                        result);
  const uint16_t interpretation = group.GetSampleInterpretation();
  const bool audible = interpretation == VTDIC_WAVEFORM_UB || interpretation == VTDIC_WAVEFORM_MB ||
                       interpretation == VTDIC_WAVEFORM_AB;
  const uint32_t channels = group.GetNumberOfChannels();
  // Written as a negated >= so that a rate that is not a number is refused too, which a plain < 1
  // would let through.
  if (!audible || channels < 1 || channels > 2 || !(group.GetSamplingFrequency() >= 1))
    return ReportProblem(kCommand, input,
                         "group " + std::to_string(arguments.group) +
                             " is no audio: WAVE files hold one or two channels of UB, MB or AB "
                             "samples at a rate of 1 Hz or more");
  // The size passed for the failure message is samples times channels at one byte each, which
  // holds because only the 8-bit interpretations get this far.
  if (const uint16_t result = group.SaveAudio(output, 0))
    return ReportResult(
        kCommand, output, "cannot write the audio",
        SaveFailureCause(output, result, uint64_t{group.GetNumberOfSamplesPerChannel()} * channels),
        result);
  return kExitOk;
}

} // namespace

// Help ends with kExitOk as well, so the status alone does not show that the arguments are
// complete; the flag is tested too, before either conversion touches the file list.
int RunAudio(int argc, char **argv) {
  Arguments arguments;
  bool help = false;
  if (const int status = ParseArguments(argc, argv, &arguments, &help); status != kExitOk || help)
    return status;
  return arguments.from ? FromWave(arguments) : ToWave(arguments);
}
