#include "imaging/filter/instance_uids.h"

#include <atomic>
#include <cstdio>

#include "platform/process.h"

namespace vtdic::imaging {

std::string BaseUid(const platform::CivilTime &now) {
  static std::atomic<uint32_t> calls{0};
  const uint32_t count = calls.fetch_add(1) % 1000 + 1;
  char text[80];
  // The date and time as numbers: an hour of 0 would otherwise lead its component with "0".
  std::snprintf(text, sizeof text, "1.2.840.887766.1.%d%02d%04d.%d.%u.%u%06d", now.day, now.month,
                now.year, now.hour * 10000 + now.minute * 100 + now.second,
                platform::ProcessId(), count, now.microsecond);
  return text;
}

} // namespace vtdic::imaging
