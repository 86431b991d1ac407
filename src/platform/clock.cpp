/*
 * Breaks a count of seconds since 1970 down into calendar fields through the C library. The four
 * public calls differ only in where the moment comes from and in the zone flag, and all end in
 * Convert, which writes the result only on success.
 */
#include "platform/clock.h"

#include <ctime>

namespace vtdic::platform {
namespace {

bool Convert(int64_t seconds, int microsecond, bool local, CivilTime &time) {
  std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (local) {
    ::tzset(); // localtime_r need not notice a changed time zone by itself
    if (!::localtime_r(&moment, &parts))
      return false;
  } else if (!::gmtime_r(&moment, &parts)) {
    return false;
  }
  // struct tm counts years from 1900 and months from 0: 124 and 0 become January 2024.
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hour = parts.tm_hour;
  time.minute = parts.tm_min;
  time.second = parts.tm_sec;
  time.microsecond = microsecond;
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330, -12600 gives -210.
  time.utcOffsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
  return true;
}

bool Now(bool local, CivilTime &time) {
  std::timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return false;
  return Convert(now.tv_sec, static_cast<int>(now.tv_nsec / 1000), local, time);
}

} // namespace

bool LocalTimeAt(int64_t seconds, int microsecond, CivilTime &time) {
  return Convert(seconds, microsecond, true, time);
}

bool UtcTimeAt(int64_t seconds, int microsecond, CivilTime &time) {
  return Convert(seconds, microsecond, false, time);
}

bool LocalNow(CivilTime &time) { return Now(true, time); }
bool UtcNow(CivilTime &time) { return Now(false, time); }

} // namespace vtdic::platform
