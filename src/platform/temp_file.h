// Uniquely named temporary files.
#ifndef VTDIC_PLATFORM_TEMP_FILE_H
#define VTDIC_PLATFORM_TEMP_FILE_H

#include <string>

namespace vtdic::platform {

// The system's temporary folder (TMPDIR, else /tmp).
std::string SystemTempFolder();

// Creates a new file "DIC" + six random characters in folder (the system's temporary folder
// when folder is empty), exclusively, close-on-exec, with the permission bits of mode less the
// process's umask, and returns its descriptor; -1 on failure. With deleteOnClose the name is
// removed at once, so nothing is left behind even when the process dies; otherwise the created
// path is stored in createdPath when it is given.
int CreateTempFile(const std::string &folder, bool deleteOnClose, std::string *createdPath,
                   unsigned int mode = 0600);

} // namespace vtdic::platform

#endif
