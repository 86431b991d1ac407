// Replacing a file by a new one in a single step, so that readers (and a crash) see either the
// old file or the complete new one.
#ifndef VTDIC_PLATFORM_REPLACE_FILE_H
#define VTDIC_PLATFORM_REPLACE_FILE_H

#include <string>

namespace vtdic::platform {

// The folder that holds name ("." for a name without one).
std::string FolderOf(const std::string &name);

// The file that name stands for: the end of its chain of symbolic links (a link's target taken
// beside the link when relative), or name itself when it is no link. A file written there
// leaves the links in place.
std::string LinkTarget(const std::string &name);

// Whether a new file may take name's place: nothing is there, or a file this process may
// write (a folder or a write-protected file is left alone).
bool IsReplaceable(const std::string &name);

// Renames the file at temporary to target. An existing target's permission bits carry over,
// and the new content is flushed to disk before it takes the old one's place. False (nothing
// renamed) on failure.
bool ReplaceFile(const std::string &temporary, const std::string &target);

} // namespace vtdic::platform

#endif
