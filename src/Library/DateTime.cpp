/*
 * Keeps calendar dates in local time, formats them as text and tabulates the Sundays on which
 * daylight saving rules depend. Years count from 1900, months from 0 and weekdays from Sunday as
 * 0, while days count from 1. BuildDstTables steps a date through the years with NextDay, which
 * relies on DaysInMonth, and fills the shared DstTables. DateOrder is shared too and steers every
 * formatted date.
 */
#include "Library/DateTime.h"

#include <cstdio>
#include <cstring>

#include "Library/Exception.h"
#include "platform/Clock.h"

// 1 puts the day first, 2 the month first; any other value gives year/month/day.
int32_t DateOrder = 0;
DstTableSet DstTables = {};

namespace {

constexpr int32_t kTextBuffer = 200;
// One less than kTextBuffer, leaving room for the terminator behind the blanks.
constexpr int32_t kMaxGap = 199;

// In 64 bits so that no field value makes the sums overflow.
bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void CopyLocal(const LocalTimeFields& local, DateTime* date) {
  date->year = local.year;
  date->month = local.month;
  date->day = local.day;
  date->hour = local.hour;
  date->minute = local.minute;
  date->second = local.second;
  date->weekday = local.weekday;
}

}  // namespace

DateTime::DateTime(bool now) {
  if (now)
    SetNow();
  else
    Clear();
}

void DateTime::Clear() {
  year = 0;
  month = 0;
  day = 1;
  hour = 0;
  minute = 0;
  second = 0;
  millisecond = 0;
  weekday = 0;
}

void DateTime::SetNow() {
  // Seconds and milliseconds come from a single reading, so they belong to the same instant.
  const ClockReading now = ClockNow();
  LocalTimeFields local{};
  if (ClockLocalTime(now.seconds, &local)) CopyLocal(local, this);
  millisecond = now.milliseconds;
}

void DateTime::SetTime(int32_t seconds) {
  LocalTimeFields local{};
  // A failed conversion leaves the whole date as it was, milliseconds included.
  if (!ClockLocalTime(seconds, &local)) return;
  CopyLocal(local, this);
  millisecond = 0;
}

void DateTime::SetFirstDayOf2000() {
  // Clear supplies 1 January at midnight; only the year and the weekday differ from its values.
  Clear();
  year = 100;
  weekday = 6;  // a Saturday
}

char* DateTime::Format(char* buffer, int32_t size, int32_t gap) const {
  if (buffer == nullptr || size < 1) program_bug(__FILE__, __LINE__);
  // Checked before the gap is used as a length and an index into the blanks array.
  if (gap < 0 || gap > kMaxGap) program_bug(__FILE__, __LINE__);
  char blanks[kTextBuffer];
  std::memset(blanks, ' ', static_cast<size_t>(gap));
  blanks[gap] = '\0';
  char time[kTextBuffer];
  char date[kTextBuffer];
  FormatTime(time, kTextBuffer);
  FormatDate(date, kTextBuffer);
  // A result longer than size - 1 characters is cut and still terminated. A gap of 2 gives
  // "2000/01/01  00:00:00" in the default order.
  std::snprintf(buffer, static_cast<size_t>(size), "%s%s%s", date, blanks, time);
  return buffer;
}

char* DateTime::FormatDate(char* buffer, int32_t size) const {
  if (buffer == nullptr || size < 1) program_bug(__FILE__, __LINE__);
  // Widened before the addition, so even the largest stored year cannot overflow; 100 becomes
  // 2000.
  const long long full_year = static_cast<long long>(year) + 1900;
  const long long month1 = static_cast<long long>(month) + 1;
  const size_t bound = static_cast<size_t>(size);
  switch (DateOrder) {
    case 1:
      std::snprintf(buffer, bound, "%02d/%02lld/%04lld", day, month1, full_year);
      break;
    case 2:
      std::snprintf(buffer, bound, "%02lld/%02d/%04lld", month1, day, full_year);
      break;
    default:
      std::snprintf(buffer, bound, "%04lld/%02lld/%02d", full_year, month1, day);
      break;
  }
  return buffer;
}

char* DateTime::FormatTime(char* buffer, int32_t size) const {
  if (buffer == nullptr || size < 1) program_bug(__FILE__, __LINE__);
  std::snprintf(buffer, static_cast<size_t>(size), "%02d:%02d:%02d", hour, minute, second);
  return buffer;
}

// Takes the full calendar year, whereas DaysInYear and DaysInMonth take years since 1900: 2000
// here is 100 there.
bool IsLeapYear(int32_t year) { return IsLeap(year); }

int32_t DaysInYear(int32_t year) { return IsLeap(static_cast<int64_t>(year) + 1900) ? 366 : 365; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  if (month < 0 || month > 11) program_bug(__FILE__, __LINE__);
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 1 && IsLeap(static_cast<int64_t>(year) + 1900)) return 29;
  return kDays[month];
}

void NextDay(DateTime& date) {
  date.weekday = (date.weekday + 1) % 7;
  date.day += 1;
  // The length is looked up for the old month, before it advances. On 31 December day 32 exceeds
  // 31, so the day becomes 1, month 12 wraps to 0 and the year goes up.
  if (date.day > DaysInMonth(date.year, date.month)) {
    date.day = 1;
    date.month += 1;
    if (date.month > 11) {
      date.month = 0;
      date.year += 1;
    }
  }
}

void BuildDstTables() {
  constexpr int32_t kMarch = 2, kApril = 3, kOctober = 9, kSunday = 0;
  DateTime date(false);
  // The walk starts on 1 January 2000 and is never reset between years, so index 0, kDstFirstYear,
  // must stand for 2000 as well.
  date.SetFirstDayOf2000();
  for (int32_t index = 0; index < kDstYears; ++index) {
    int32_t march_sundays = 0;
    bool april_seen = false;
    bool october_seen = false;
    const int32_t days = DaysInYear(kDstFirstYear + index - 1900);
    for (int32_t n = 0; n < days; ++n) {
      if (date.weekday == kSunday) {
        if (date.month == kMarch) {
          ++march_sundays;
          // Overwritten on each Sunday, so the last one remains. March 2000 has Sundays on 5, 12,
          // 19 and 26, giving 19 as the third and 26 as the last.
          DstTables.last_sunday_of_march[index] = date.day;
          if (march_sundays == 3) DstTables.third_sunday_of_march[index] = date.day;
        } else if (date.month == kApril && !april_seen) {
          april_seen = true;
          DstTables.first_sunday_of_april[index] = date.day;
        } else if (date.month == kOctober) {
          DstTables.last_sunday_of_october[index] = date.day;
          if (!october_seen) {
            october_seen = true;
            DstTables.first_sunday_of_october[index] = date.day;
          }
        }
      }
      // Runs on every day, Sunday or not, to keep weekday and date in step.
      NextDay(date);
    }
  }
}
