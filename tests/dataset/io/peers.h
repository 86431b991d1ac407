// Running the peer tools (dcmtk, pydicom) on files the tests write; peer_tools.h says whether
// they are there.
#ifndef VTDIC_TESTS_READWRITE_PEERS_H
#define VTDIC_TESTS_READWRITE_PEERS_H

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace rw {

// Debian's interpreter: it has pydicom (another python3 may come first on PATH).
constexpr const char *kPython = "/usr/bin/python3";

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

inline std::string Quoted(const std::string &path) { return "'" + path + "'"; }

} // namespace rw

#endif
