// The file name a received instance is written under.
#ifndef VTDIC_TOOLS_INSTANCE_NAME_H
#define VTDIC_TOOLS_INSTANCE_NAME_H

#include <string>

// "<uid>.dcm" when the UID is only digits and dots, as a UID is, so that nothing a peer sends
// names a path; else "instance-<number>.dcm".
std::string InstanceFileName(const std::string &uid, unsigned int number);

#endif
