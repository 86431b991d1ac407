// The options that choose how convert and sample write a data set, and the save that applies
// them.
#ifndef VTDIC_TOOLS_SAVE_OPTIONS_H
#define VTDIC_TOOLS_SAVE_OPTIONS_H

#include <cstdint>
#include <string>

#include <vtdic.h>

struct SaveOptions {
  uint16_t encoding = 0;                // byte order, VR and deflate bits, 0: the data set's own
  const char *encodingName = nullptr;   // as given to -t
  uint16_t form = 0;                    // DICOM file and raw bits asked for, 0: the data set's own
  uint16_t extras = 0;                  // group lengths, defined lengths
  const char *transferSyntax = nullptr; // a compressed target's UID, null for the encodings
  bool lossy = false;                   // the compressed target is lossy
  int32_t quality = 0;                  // --quality, 0 when not given
};

enum class OptionResult { kTaken, kNotMine, kBad };

// kTaken when argv[*index] is a save option (*index then passes its value); kBad, with
// *refusal saying why, for a missing or unknown value or any other option; kNotMine for a
// file name.
OptionResult TakeSaveOption(int argc, char **argv, int *index, SaveOptions *options,
                            std::string *refusal);
// kExitUsage, after reporting for command, for options that contradict each other; else
// kExitOk.
int CheckSaveOptions(const char *command, const SaveOptions &options);
// The encoding bits the save will write: the options', else the data set's own.
uint16_t TargetEncoding(VDicomDS &dataSet, const SaveOptions &options);
// True when the save will write a raw data set: --raw, or a raw data set without --part10.
bool TargetIsRaw(VDicomDS &dataSet, const SaveOptions &options);
// Why the options cannot honestly be applied to the data set, or empty: a raw deflated
// output names its encoding nowhere.
std::string SaveRefusal(VDicomDS &dataSet, const SaveOptions &options);
// Saves the data set to file as the options ask; a raw data set stays raw and is written
// without a meta group unless --part10 asks for one. kExitOk, or kExitFailure after reporting
// the failure for command; bytesNeeded (about the output's size) tells a full disk apart.
int SaveWithOptions(const char *command, VDicomDS &dataSet, const char *file,
                    const SaveOptions &options, uint64_t bytesNeeded);
// The help text of the options, one per line.
extern const char kSaveOptionsHelp[];

#endif
