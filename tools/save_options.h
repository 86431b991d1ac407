// The options that choose how convert and sample write a data set, and the save that applies
// them.
#ifndef VTDIC_TOOLS_SAVE_OPTIONS_H
#define VTDIC_TOOLS_SAVE_OPTIONS_H

#include <cstdint>
#include <string>

#include <vtdic.h>

struct SaveOptions {
  uint16_t encoding = 0; // byte order and VR bits, 0: the data set's own
  uint16_t form = 0;     // DICOM file or raw bits, 0: the data set's own
  uint16_t extras = 0;   // group lengths, defined lengths
};

enum class OptionResult { kTaken, kNotMine, kBad };

// kTaken when argv[*index] is a save option (*index then passes its value); kBad, with
// *refusal saying why, for a missing or unknown value or any other option; kNotMine for a
// file name.
OptionResult TakeSaveOption(int argc, char **argv, int *index, SaveOptions *options,
                            std::string *refusal);
// Saves the data set to file as the options ask; a raw data set stays raw and is written
// without a meta group unless --part10 asks for one. kExitOk, or kExitFailure after reporting
// the failure for command.
int SaveWithOptions(const char *command, VDicomDS &dataSet, const char *file,
                    const SaveOptions &options);
// The help text of the options, one per line.
extern const char kSaveOptionsHelp[];

#endif
