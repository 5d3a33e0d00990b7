// Broken-down local time, the stamp texts in each date order, the calendar
// and the Sunday tables.
#include "Library/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/ErrorExitCheck.h"
#include "support/TempDir.h"

namespace {

// Compares DateTime and the calendar functions with fixed answers and with the C runtime. Fields
// follow the runtime's tm: years count from 1900, months from 0 and weekdays from Sunday as 0. The
// text tests depend on the process-wide date order and the clock tests on the process's time zone,
// so scoped objects set these for one test and put them back. Refused arguments end the process,
// and those tests look for the failed check's line in this source path.
constexpr const char* kSource = "src/Library/DateTime.cpp";

// The process's time zone for the scope of a test.
class ScopedTimeZone {
 public:
  // The old value is copied into a string before setenv, because the pointer from getenv may not
  // outlive a change of the variable. The flag keeps an unset TZ apart from one that is set but
  // empty.
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Without the last tzset the C runtime could go on using the test's zone, since localtime_r need
  // not read TZ again by itself.
  ~ScopedTimeZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Takes the fields in their stored form: March 2007 is year 107, month 2. The milliseconds stay at
// the 0 that DateTime(false) sets.
DateTime Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t weekday) {
  DateTime date(false);
  date.year = year;
  date.month = month;
  date.day = day;
  date.hour = hour;
  date.minute = minute;
  date.second = second;
  date.weekday = weekday;
  return date;
}

// Comparing all eight fields as one list makes a failure print the whole date, not just the first
// field that differs.
void ExpectFields(const DateTime& date, const std::vector<int32_t>& fields) {
  const std::vector<int32_t> actual = {date.year,   date.month,       date.day,    date.hour,
                                       date.minute, date.second, date.millisecond, date.weekday};
  EXPECT_EQ(actual, fields);
}

// Monday 5 March 2007, 14:03:09.
const DateTime kSample = Make(107, 2, 5, 14, 3, 9, 1);

TEST(DateTimeText, DateFollowsEachOrder) {
  struct Case {
    int32_t order;
    const char* date;
  };
  // Orders 3 and -1 lie outside the three known ones and must fall back to year, month, day.
  for (const Case& c : {Case{0, "2007/03/05"}, Case{1, "05/03/2007"}, Case{2, "03/05/2007"},
                        Case{3, "2007/03/05"}, Case{-1, "2007/03/05"}}) {
    SCOPED_TRACE(c.order);
    ScopedDateOrder order(c.order);
    char buffer[64];
    EXPECT_EQ(kSample.FormatDate(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.date);
  }
}

TEST(DateTimeText, TimeAndDateWithGaps) {
  ScopedDateOrder order(0);
  // The widest case needs 10 characters of date, 199 spaces, 8 of time and the terminator, 218 in
  // all.
  char buffer[300];
  EXPECT_EQ(kSample.FormatTime(buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "14:03:09");
  struct Case {
    int32_t gap;
    std::string text;
  };
  for (const Case& c : {Case{1, "2007/03/05 14:03:09"}, Case{0, "2007/03/0514:03:09"},
                        Case{3, "2007/03/05   14:03:09"},
                        Case{199, "2007/03/05" + std::string(199, ' ') + "14:03:09"}}) {
    SCOPED_TRACE(c.gap);
    EXPECT_EQ(kSample.Format(buffer, sizeof buffer, c.gap), buffer);
    EXPECT_EQ(std::string(buffer), c.text);
  }
  ScopedDateOrder day_first(1);
  kSample.Format(buffer, sizeof buffer, 1);
  EXPECT_STREQ(buffer, "05/03/2007 14:03:09");
}

TEST(DateTimeText, YearBeyondFourDigitsAndSmallValuesArePadded) {
  ScopedDateOrder order(0);
  char buffer[64];
  // The stored year may be negative: -1890 + 1900 is 10, padded to 0010. The other end, 8100 +
  // 1900, is 10000 and takes a fifth digit instead of being cut.
  Make(-1890, 0, 1, 0, 0, 0, 0).Format(buffer, sizeof buffer, 1);
  EXPECT_STREQ(buffer, "0010/01/01 00:00:00");
  Make(8100, 11, 31, 23, 59, 59, 0).Format(buffer, sizeof buffer, 1);
  EXPECT_STREQ(buffer, "10000/12/31 23:59:59");
}

TEST(DateTimeText, SmallBufferGetsTheTextCut) {
  ScopedDateOrder order(0);
  struct Case {
    int32_t size;
    const char* date;
    const char* time;
    const char* both;
  };
  // The size counts the terminator. Size 11 holds just the 10-character date, size 12 adds the
  // gap, and size 19 loses the last digit because the full text has 19 characters and needs 20
  // bytes.
  for (const Case& c : {Case{1, "", "", ""}, Case{2, "2", "1", "2"}, Case{5, "2007", "14:0", "2007"},
                        Case{11, "2007/03/05", "14:03:09", "2007/03/05"},
                        Case{12, "2007/03/05", "14:03:09", "2007/03/05 "},
                        Case{19, "2007/03/05", "14:03:09", "2007/03/05 14:03:0"}}) {
    SCOPED_TRACE(c.size);
    char buffer[32];
    // The filler makes a write at buffer[c.size], the first byte past the stated size, visible. It
    // is not renewed between the calls, so the last check covers all three of them.
    std::memset(buffer, '#', sizeof buffer);
    kSample.FormatDate(buffer, c.size);
    EXPECT_STREQ(buffer, c.date);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
    kSample.FormatTime(buffer, c.size);
    EXPECT_STREQ(buffer, c.time);
    kSample.Format(buffer, c.size, 1);
    EXPECT_STREQ(buffer, c.both);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
  }
}

TEST(DateTimeTextDeathTest, RefusesBadBuffersAndGaps) {
  char buffer[64];
  struct Case {
    const char* what;
    void (*call)(char*);
    const char* anchor;  // the check's line, or the function it stands first in
  };
  // The lambdas capture nothing, which lets them convert to plain function pointers; kSample is
  // reachable because it has namespace scope.
  const std::vector<Case> cases = {
      {"gap 200", [](char* b) { kSample.Format(b, 64, 200); }, "gap < 0 || gap > kMaxGap"},
      {"gap -1", [](char* b) { kSample.Format(b, 64, -1); }, "gap < 0 || gap > kMaxGap"},
      {"format size 0", [](char* b) { kSample.Format(b, 0, 1); }, "char* DateTime::Format("},
      {"format null", [](char*) { kSample.Format(nullptr, 64, 1); }, "char* DateTime::Format("},
      {"date size 0", [](char* b) { kSample.FormatDate(b, 0); }, "char* DateTime::FormatDate("},
      {"date null", [](char*) { kSample.FormatDate(nullptr, 8); }, "char* DateTime::FormatDate("},
      {"time size -1", [](char* b) { kSample.FormatTime(b, -1); }, "char* DateTime::FormatTime("},
      {"time null", [](char*) { kSample.FormatTime(nullptr, 8); }, "char* DateTime::FormatTime("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectProgramBugAt(kSource, c.anchor, [&] { c.call(buffer); });
  }
}

TEST(DateTimeValue, ClearAndFirstDayOf2000) {
  DateTime date = Make(5, 6, 7, 8, 9, 10, 3);
  date.millisecond = 11;
  date.Clear();
  // The day is 1 and not 0, because days of the month count from 1 while months count from 0.
  ExpectFields(date, {0, 0, 1, 0, 0, 0, 0, 0});
  ExpectFields(DateTime(false), {0, 0, 1, 0, 0, 0, 0, 0});
  date.SetFirstDayOf2000();
  ExpectFields(date, {100, 0, 1, 0, 0, 0, 0, 6});
}

TEST(DateTimeValue, SetTimeGivesTheLocalTimeOfTheSeconds) {
  struct Case {
    const char* zone;
    int32_t seconds;
    std::vector<int32_t> fields;
  };
  // Besides the epoch, the seconds cover a leap day (951782400 is 29 February 2000), the largest
  // 32-bit value and a time before 1970. A POSIX zone text gives what must be added to local time
  // to reach UTC, so XXX-1 runs one hour ahead.
  const std::vector<Case> cases = {
      {"UTC0", 0, {70, 0, 1, 0, 0, 0, 0, 4}},
      {"UTC0", 1330000000, {112, 1, 23, 12, 26, 40, 0, 4}},
      {"UTC0", 951782400, {100, 1, 29, 0, 0, 0, 0, 2}},
      {"UTC0", 2147483647, {138, 0, 19, 3, 14, 7, 0, 2}},
      {"UTC0", -86400, {69, 11, 31, 0, 0, 0, 0, 3}},
      // One hour east of UTC: local midnight of 1 January 1970 is at -3600.
      {"XXX-1", -3600, {70, 0, 1, 0, 0, 0, 0, 4}},
      {"XXX-1", 1330000000, {112, 1, 23, 13, 26, 40, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.seconds);
    ScopedTimeZone zone(c.zone);
    DateTime date(false);
    // A leftover 999 shows that SetTime also resets the milliseconds, which whole seconds cannot
    // supply.
    date.millisecond = 999;
    date.SetTime(c.seconds);
    ExpectFields(date, c.fields);
  }
}

TEST(DateTimeValue, SetNowReadsTheClock) {
  const std::time_t before = StampClockNow();
  const DateTime now(true);
  const std::time_t after = StampClockNow();
  bool matches = false;
  // The clock may tick between the three readings, so each second from before to after is tried
  // and one full match is enough.
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    matches = matches || (now.year == local.tm_year && now.month == local.tm_mon &&
                          now.day == local.tm_mday && now.hour == local.tm_hour &&
                          now.minute == local.tm_min && now.second == local.tm_sec &&
                          now.weekday == local.tm_wday);
  }
  EXPECT_TRUE(matches);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

TEST(Calendar, LeapYearsAndYearLengths) {
  struct Case {
    int32_t year;
    bool leap;
  };
  // 1900 and 2100 divide by 100 but not by 400 and so are common years; 2000 and 2400 divide by
  // 400 and are leap years. IsLeapYear takes the full year, DaysInYear the count from 1900.
  for (const Case& c : {Case{2000, true}, Case{2004, true}, Case{2012, true}, Case{2400, true},
                        Case{1900, false}, Case{2100, false}, Case{2001, false}, Case{2007, false}}) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(IsLeapYear(c.year), c.leap);
    EXPECT_EQ(DaysInYear(c.year - 1900), c.leap ? 366 : 365);
  }
}

TEST(Calendar, DaysOfEachMonth) {
  const std::vector<int32_t> common = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The year 200 is 2100, where a rule of every fourth year alone would wrongly give February 29
  // days.
  for (int32_t year : {100, 101, 104, 200}) {
    SCOPED_TRACE(year + 1900);
    const bool leap = year == 100 || year == 104;
    for (int32_t month = 0; month < 12; ++month)
      EXPECT_EQ(DaysInMonth(year, month), month == 1 && leap ? 29 : common[month]) << month;
  }
}

TEST(CalendarDeathTest, RefusesAMonthOutsideTheYear) {
  for (int32_t month : {12, -1, 1000}) {
    SCOPED_TRACE(month);
    TempDir dir;
    // The log line goes to the current directory, so an empty one of its own keeps lines of other
    // tests out of the comparison.
    ScopedChdir in(dir.path());
    const std::time_t from = StampClockNow();
    PX_EXPECT_EXIT_1(DaysInMonth(100, month));
    EXPECT_TRUE(LogHolds(dir.path(), {Stamped(ProgramBugText(kSource, "month < 0 || month > 11"))},
                         from));
  }
}

TEST(Calendar, NextDayCrossesMonthsYearsAndLeapDays) {
  struct Case {
    DateTime from;
    std::vector<int32_t> to;
  };
  const std::vector<Case> cases = {
      {Make(199, 11, 31, 0, 0, 0, 4), {200, 0, 1, 0, 0, 0, 0, 5}},
      {Make(104, 1, 28, 0, 0, 0, 6), {104, 1, 29, 0, 0, 0, 0, 0}},
      {Make(104, 1, 29, 0, 0, 0, 0), {104, 2, 1, 0, 0, 0, 0, 1}},
      {Make(101, 1, 28, 0, 0, 0, 3), {101, 2, 1, 0, 0, 0, 0, 4}},
      {Make(200, 1, 28, 0, 0, 0, 0), {200, 2, 1, 0, 0, 0, 0, 1}},
      {Make(107, 3, 30, 0, 0, 0, 1), {107, 4, 1, 0, 0, 0, 0, 2}},
      {Make(107, 2, 5, 14, 3, 9, 1), {107, 2, 6, 14, 3, 9, 0, 2}},  // the time of day stays
  };
  for (const Case& c : cases) {
    DateTime date = c.from;
    NextDay(date);
    ExpectFields(date, c.to);
  }
}

TEST(Calendar, NextDayWalksTheCenturyLikeTheCRuntime) {
  DateTime date(false);
  date.SetFirstDayOf2000();
  // Noon UTC of 1 January 2000, stepped a day at a time by the C runtime.
  std::time_t noon = 946728000;
  // 36,525 days are 100 years of 365 days plus the 25 leap days from 2000 to 2096, so the walk
  // must end on 1 January 2100.
  for (int n = 0; n < 36525; ++n) {
    std::tm utc{};
    gmtime_r(&noon, &utc);
    ASSERT_EQ(date.year, utc.tm_year) << n;
    ASSERT_EQ(date.month, utc.tm_mon) << n;
    ASSERT_EQ(date.day, utc.tm_mday) << n;
    ASSERT_EQ(date.weekday, utc.tm_wday) << n;
    NextDay(date);
    noon += 86400;
  }
  EXPECT_EQ(date.year, 200);
  EXPECT_EQ(date.month, 0);
  EXPECT_EQ(date.day, 1);
}

// The day of the month of the n-th Sunday (1-based) of a month, from the C runtime.
int32_t NthSunday(int year, int month, int n) {
  std::tm first{};
  first.tm_year = year - 1900;
  first.tm_mon = month;
  first.tm_mday = 1;
  first.tm_hour = 12;
  const std::time_t t = timegm(&first);
  std::tm utc{};
  gmtime_r(&t, &utc);
  // The remainder covers a month that starts on a Sunday, where 7 - 0 must add nothing. March 2012
  // starts on a Thursday (4): 1 + 3 is the 4th, and two weeks later the third Sunday is the 18th.
  return 1 + (7 - utc.tm_wday) % 7 + 7 * (n - 1);
}

// The fourth Sunday falls on 22 to 28, so a fifth exists only if seven more days stay within 31.
// In October 2012 the fourth is the 28th, and 35 is too far. Months of 30 days or fewer would need
// another limit.
int32_t LastSunday(int year, int month) {
  const int32_t fourth = NthSunday(year, month, 4);
  return fourth + 7 <= 31 ? fourth + 7 : fourth;  // March and October have 31 days
}

TEST(DstTables, HoldTheSundaysOfEveryYear) {
  // The tables must be built before they are read. The literal days for index 12 check them
  // without the helpers above, which the loop relies on for every year.
  BuildDstTables();
  EXPECT_EQ(DstTables.first_sunday_of_april[12], 1);
  EXPECT_EQ(DstTables.last_sunday_of_october[12], 28);
  EXPECT_EQ(DstTables.last_sunday_of_march[12], 25);
  EXPECT_EQ(DstTables.first_sunday_of_october[12], 7);
  EXPECT_EQ(DstTables.third_sunday_of_march[12], 18);
  for (int index = 0; index < kDstYears; ++index) {
    const int year = kDstFirstYear + index;
    SCOPED_TRACE(year);
    EXPECT_EQ(DstTables.first_sunday_of_april[index], NthSunday(year, 3, 1));
    EXPECT_EQ(DstTables.last_sunday_of_october[index], LastSunday(year, 9));
    EXPECT_EQ(DstTables.last_sunday_of_march[index], LastSunday(year, 2));
    EXPECT_EQ(DstTables.first_sunday_of_october[index], NthSunday(year, 9, 1));
    EXPECT_EQ(DstTables.third_sunday_of_march[index], NthSunday(year, 2, 3));
  }
  // A second build gives the same tables.
  const DstTableSet first = DstTables;
  BuildDstTables();
  EXPECT_EQ(std::memcmp(&first, &DstTables, sizeof first), 0);
}

}  // namespace
