// The peers the tests compare with: programs on PATH and pydicom's test files, all from the
// Debian packages scripts/deps.sh installs. A test whose peer is missing fails, so a broken
// install cannot pass unnoticed. Only a developer's own partial run may skip such tests, by
// setting VTDIC_ALLOW_MISSING_PEERS=1 (scripts/test.sh clears it).
#ifndef VTDIC_TEST_PEER_TOOLS_H
#define VTDIC_TEST_PEER_TOOLS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace peers {

inline constexpr const char *kPydicomTestFiles =
    "/usr/lib/python3/dist-packages/pydicom/data/test_files";

// An executable of that name in a folder of PATH.
inline bool HasProgram(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
      return true;
  return false;
}

// The wanted peers that are missing, comma-separated (empty when all are there): each is a
// program on PATH, or a file or folder when it starts with '/'.
inline std::string Missing(std::initializer_list<std::string> wanted) {
  std::string missing;
  for (const std::string &peer : wanted) {
    const bool present =
        peer.front() == '/' ? std::filesystem::exists(peer) : HasProgram(peer);
    if (!present)
      missing += (missing.empty() ? "" : ", ") + peer;
  }
  return missing;
}

// A shell command's exit status and its standard output and error together.
struct RunResult {
  int status = -1; // exit status, -1 when the command could not run
  std::string output;
};

inline RunResult Run(const std::string &command) {
  RunResult result;
  FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return result;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool MissingAllowed() {
  const char *allowed = std::getenv("VTDIC_ALLOW_MISSING_PEERS");
  return allowed != nullptr && std::string(allowed) == "1";
}

} // namespace peers

// Ends the test when a peer is unavailable: a failure, or a skip in a partial run that allows it.
#define VTDIC_PEER_UNAVAILABLE(what)                                                              \
  do {                                                                                            \
    if (::peers::MissingAllowed())                                                                \
      GTEST_SKIP() << "peer unavailable (VTDIC_ALLOW_MISSING_PEERS=1): " << (what);               \
    FAIL() << "peer unavailable: " << (what)                                                      \
           << "; install it (scripts/deps.sh), or set VTDIC_ALLOW_MISSING_PEERS=1 to skip";       \
  } while (false)

// Ends the test as above unless every listed peer (see peers::Missing) is there.
#define VTDIC_REQUIRE_PEERS(...)                                                                  \
  do {                                                                                            \
    const std::string vtdicMissingPeers = ::peers::Missing({__VA_ARGS__});                        \
    if (!vtdicMissingPeers.empty())                                                               \
      VTDIC_PEER_UNAVAILABLE(vtdicMissingPeers);                                                  \
  } while (false)

#endif
