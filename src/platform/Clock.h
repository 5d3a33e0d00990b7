// The wall clock with milliseconds and its conversion to local broken-down time.
#ifndef PARVENIX_PLATFORM_CLOCK_H
#define PARVENIX_PLATFORM_CLOCK_H

#include <cstdint>

// The current time: whole seconds since 1970-01-01 00:00:00 UTC and the
// milliseconds within that second (0 to 999).
struct ClockReading {
  int64_t seconds;
  int32_t milliseconds;
};

ClockReading ClockNow();

// A moment in local time, fields counted as the C runtime's broken-down time:
// year since 1900, month 0 to 11, day 1 to 31, weekday 0 (Sunday) to 6.
struct LocalTimeFields {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t weekday;
};

// Converts `seconds` since 1970 to local time under the process's time zone.
// False, with `fields` untouched, when the conversion rejects the value.
bool ClockLocalTime(int64_t seconds, LocalTimeFields* fields);

#endif
