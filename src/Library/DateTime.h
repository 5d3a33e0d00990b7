// Broken-down local time, the text of the logs' time stamps, and a small
// calendar that fills the Sunday tables at load.
#ifndef PARVENIX_LIBRARY_DATE_TIME_H
#define PARVENIX_LIBRARY_DATE_TIME_H

#include <cstdint>

// The order of the date in every stamp: 0 year/month/day, 1 day/month/year,
// 2 month/day/year. Starts at 0; set once at load from the user's settings.
extern int32_t DateOrder;

// A plain value of eight signed 32-bit fields, counted as the C runtime's
// broken-down time counts them.
struct DateTime {
  int32_t year;         // years since 1900 (2000 is 100)
  int32_t month;        // 0 to 11, 0 is January
  int32_t day;          // 1 to 31
  int32_t hour;         // 0 to 23
  int32_t minute;       // 0 to 59
  int32_t second;       // 0 to 59
  int32_t millisecond;  // 0 to 999
  int32_t weekday;      // 0 to 6, 0 is Sunday

  // `now` true: the current local time; false: cleared.
  explicit DateTime(bool now);

  // Year 0, month 0, day 1, every other field 0.
  void Clear();
  // The current local time with milliseconds.
  void SetNow();
  // The local time of `seconds` since 1970-01-01 00:00:00 UTC, millisecond 0.
  // A value the local conversion rejects leaves the fields as they were.
  void SetTime(int32_t seconds);
  // Saturday 1 January 2000, 00:00:00.000.
  void SetFirstDayOf2000();

  // The date, `gap` blanks (0 to 199) and the time, cut to size - 1
  // characters; returns `buffer`. A null buffer, a size below 1 or a gap
  // outside its range is a program bug.
  char* Format(char* buffer, int32_t size, int32_t gap) const;
  // The date in `DateOrder` with a four-digit year; returns `buffer`.
  char* FormatDate(char* buffer, int32_t size) const;
  // hh:mm:ss; returns `buffer`.
  char* FormatTime(char* buffer, int32_t size) const;
};

static_assert(sizeof(DateTime) == 32, "DateTime is eight 32-bit integers");

// The Gregorian rule, for the full year (as 2000).
bool IsLeapYear(int32_t year);
// 366 or 365, for a year counted since 1900.
int32_t DaysInYear(int32_t year);
// Days of `month` (0 to 11; another month is a program bug) in `year` since 1900.
int32_t DaysInMonth(int32_t year, int32_t month);
// Advances `date` by one day, weekday included; the time of day stays.
void NextDay(DateTime& date);

// Days of the month of five Sundays for each year from 2000 to 2099 (index:
// year - 2000); all 0 until `BuildDstTables` has run.
constexpr int32_t kDstFirstYear = 2000;
constexpr int32_t kDstYears = 100;
struct DstTableSet {
  int32_t first_sunday_of_april[kDstYears];
  int32_t last_sunday_of_october[kDstYears];
  int32_t last_sunday_of_march[kDstYears];
  int32_t first_sunday_of_october[kDstYears];
  int32_t third_sunday_of_march[kDstYears];
};
extern DstTableSet DstTables;

// Fills `DstTables` by walking the calendar from 1 January 2000.
void BuildDstTables();

#endif
