// UIDs for the files the tool makes: "2.25." followed by a random 128-bit number in decimal,
// the UUID-derived form that needs no registered root.
#ifndef VTDIC_TOOLS_UID_MAKER_H
#define VTDIC_TOOLS_UID_MAKER_H

#include <string>

// A new UID under 2.25, different on every call.
std::string MakeUid();

// The implementation class UID written into the meta group of the tool's files.
constexpr const char *kImplementationClassUid = "2.25.53540406916975635789472051410519840922";
constexpr const char *kImplementationVersionName = "VTDIC 0.1";

#endif
