// The current date and time, broken down for DICOM dates, times and date-times.
#ifndef VTDIC_PLATFORM_CLOCK_H
#define VTDIC_PLATFORM_CLOCK_H

#include <cstdint>

namespace vtdic::platform {

struct CivilTime {
  int year = 0;
  int month = 0; // 1 to 12
  int day = 0;   // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0; // 0 to 60 (leap second)
  int microsecond = 0;
  int utcOffsetMinutes = 0; // local time minus UTC; 0 for UTC
};

// The moment given in seconds and microseconds since 1970-01-01 UTC, in the local time zone or
// in UTC; false when the system cannot represent it.
bool LocalTimeAt(int64_t seconds, int microsecond, CivilTime &time);
bool UtcTimeAt(int64_t seconds, int microsecond, CivilTime &time);
bool LocalNow(CivilTime &time);
bool UtcNow(CivilTime &time);

} // namespace vtdic::platform

#endif
