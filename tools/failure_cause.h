// Why a file could not be loaded or saved, in words: the library answers with a result code,
// the tool looks at the file system to name the cause a user can act on.
#ifndef VTDIC_TOOLS_FAILURE_CAUSE_H
#define VTDIC_TOOLS_FAILURE_CAUSE_H

#include <cstdint>
#include <string>

// The cause of a failed load of path with result: "no such file", "is a directory",
// "permission denied", "not a DICOM file", ... Never empty.
std::string LoadFailureCause(const char *path, uint16_t result);
// The cause of a failed save to path with result. bytesNeeded is about what the output takes:
// a folder with less room than that is reported as full.
std::string SaveFailureCause(const char *path, uint16_t result, uint64_t bytesNeeded);
// What is known of a load that IsIncompleteDS marks: "incomplete: truncated at byte N (the end
// of the file) or damaged before it".
std::string IncompleteCause(const char *path);
// The size of the file at path, 0 when it cannot be known.
uint64_t FileSize(const char *path);

#endif
