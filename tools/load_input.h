// The load of an input file that dump and convert share.
#ifndef VTDIC_TOOLS_LOAD_INPUT_H
#define VTDIC_TOOLS_LOAD_INPUT_H

#include <cstdint>

#include <vtdic.h>

// Loads path; a load that reads no element at all (an empty file, a preamble alone, bytes that
// no encoding reads as an element) is not a DICOM data set and gives VTDIC_ERR_NOT_DICOM.
uint16_t LoadInput(VDicomDS &dataSet, const char *path);

#endif
