// Running the peer tools (dcmtk, pydicom) on files the tests write; peer_tools.h says whether
// they are there.
#ifndef VTDIC_TESTS_READWRITE_PEERS_H
#define VTDIC_TESTS_READWRITE_PEERS_H

#include <string>

#include "peer_tools.h"

namespace rw {

// Debian's interpreter: it has pydicom (another python3 may come first on PATH).
constexpr const char *kPython = "/usr/bin/python3";

using peers::Run;
using peers::RunResult;

inline std::string Quoted(const std::string &path) { return "'" + path + "'"; }

} // namespace rw

#endif
