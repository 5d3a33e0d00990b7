// The C runtime's broken-down time as the clock hands it out; shared by both
// systems' sides of the clock.
#ifndef PARVENIX_PLATFORM_LOCAL_TIME_FIELDS_H
#define PARVENIX_PLATFORM_LOCAL_TIME_FIELDS_H

#include <ctime>

#include "platform/Clock.h"

inline void CopyLocalTime(const std::tm& local, LocalTimeFields* fields) {
  fields->year = local.tm_year;
  fields->month = local.tm_mon;
  fields->day = local.tm_mday;
  fields->hour = local.tm_hour;
  fields->minute = local.tm_min;
  fields->second = local.tm_sec;
  fields->weekday = local.tm_wday;
}

#endif
