// The change of transfer syntax that convert and sample make before they save: compressed
// targets, and native encodings asked of compressed pixel data.
#ifndef VTDIC_TOOLS_TRANSCODE_H
#define VTDIC_TOOLS_TRANSCODE_H

#include <vtdic.h>

#include "save_options.h"

// Changes the data set's transfer syntax when the options ask for one it does not have (its
// frames coded, or decoded for a native encoding), with a progress line on standard error
// when that is a terminal and there are several frames. kExitOk, or kExitFailure after
// reporting the failure for command and file.
int TranscodeForSave(const char *command, const char *file, VDicomDS &dataSet,
                     const SaveOptions &options);

#endif
