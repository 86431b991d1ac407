/*
 * Names a file by its UID, or by number when the UID is empty, too long, dot-led or not numeric.
 */
#include "instance_name.h"

namespace {

bool UsableAsName(const std::string &uid) {
  if (uid.empty() || uid.size() > 64 || uid.front() == '.')
    return false;
  for (char c : uid)
    if (!(c == '.' || (c >= '0' && c <= '9')))
      return false;
  return true;
}

} // namespace

std::string InstanceFileName(const std::string &uid, unsigned int number) {
  return (UsableAsName(uid) ? uid : "instance-" + std::to_string(number)) + ".dcm";
}
