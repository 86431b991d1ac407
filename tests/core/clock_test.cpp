// Broken-down local and UTC times for DICOM dates and times.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"

namespace {

using vtdic::platform::CivilTime;

TEST(Clock, UtcMomentsBreakDownExactly) {
  struct Case {
    int64_t seconds;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0},
      {951782400, 2000, 2, 29, 0, 0, 0},      // leap day
      {2147483648, 2038, 1, 19, 3, 14, 8},    // past 32-bit time_t
      {-1, 1969, 12, 31, 23, 59, 59},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seconds);
    CivilTime time;
    // The microseconds count forward from the second even before 1970: -1 with 250000 is
    // 23:59:59.25 on the last day of 1969.
    ASSERT_TRUE(vtdic::platform::UtcTimeAt(c.seconds, 250000, time));
    EXPECT_EQ(time.year, c.year);
    EXPECT_EQ(time.month, c.month);
    EXPECT_EQ(time.day, c.day);
    EXPECT_EQ(time.hour, c.hour);
    EXPECT_EQ(time.minute, c.minute);
    EXPECT_EQ(time.second, c.second);
    EXPECT_EQ(time.microsecond, 250000);
    EXPECT_EQ(time.utcOffsetMinutes, 0);
  }
}

TEST(Clock, LocalTimeFollowsTheTimeZone) {
  const char *saved = std::getenv("TZ");
  // Copied, because the setenv below may invalidate the pointer getenv returned.
  const std::string previous = saved ? saved : "";
  ::setenv("TZ", "XST-02:30", 1); // two and a half hours east of UTC
  CivilTime time;
  // The result is checked only after the zone is restored; an ASSERT here would return early and
  // leave later tests in the changed zone.
  const bool converted = vtdic::platform::LocalTimeAt(0, 0, time);
  if (saved)
    ::setenv("TZ", previous.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(converted);
  EXPECT_EQ(time.hour, 2);
  EXPECT_EQ(time.minute, 30);
  // POSIX zone strings count west as positive, so "-02:30" lies east: 2 * 60 + 30 = 150.
  EXPECT_EQ(time.utcOffsetMinutes, 150);
}

TEST(Clock, NowIsTheCurrentMoment) {
  CivilTime utc;
  ASSERT_TRUE(vtdic::platform::UtcNow(utc));
  // timegm reads the fields as UTC, with years from 1900 and months from 0.
  std::tm parts{};
  parts.tm_year = utc.year - 1900;
  parts.tm_mon = utc.month - 1;
  parts.tm_mday = utc.day;
  parts.tm_hour = utc.hour;
  parts.tm_min = utc.minute;
  parts.tm_sec = utc.second;
  // The clock is read twice, so a second may tick over in between; two seconds either way are
  // allowed.
  const int64_t drift = static_cast<int64_t>(::timegm(&parts) - std::time(nullptr));
  EXPECT_LE(drift, 2);
  EXPECT_GE(drift, -2);
  EXPECT_GE(utc.microsecond, 0);
  EXPECT_LT(utc.microsecond, 1000000);

  CivilTime local;
  ASSERT_TRUE(vtdic::platform::LocalNow(local));
  EXPECT_GE(local.utcOffsetMinutes, -16 * 60);
  EXPECT_LE(local.utcOffsetMinutes, 16 * 60);
}

} // namespace
