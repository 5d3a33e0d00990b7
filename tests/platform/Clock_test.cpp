// The clock of the time stamps and its local conversion.
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace {

TEST(Clock, NowIsTheSystemTimeWithMilliseconds) {
  // The precise clock: time() may trail it by a tick.
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  const ClockReading now = ClockNow();
  clock_gettime(CLOCK_REALTIME, &after);
  EXPECT_GE(now.seconds, static_cast<int64_t>(before.tv_sec));
  EXPECT_LE(now.seconds, static_cast<int64_t>(after.tv_sec));
  EXPECT_GE(now.milliseconds, 0);
  EXPECT_LE(now.milliseconds, 999);
}

TEST(Clock, LocalTimeMatchesTheCRuntimeOrRefusesAndLeavesTheFields) {
  for (int64_t seconds : {int64_t{0}, int64_t{1330000000}, int64_t{-86400}, int64_t{4102444800}}) {
    SCOPED_TRACE(seconds);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm expected{};
    LocalTimeFields fields{};
    if (localtime_r(&t, &expected) == nullptr) {
      // Windows' C runtime refuses times before 1970: so must the clock.
      EXPECT_FALSE(ClockLocalTime(seconds, &fields));
      continue;
    }
    ASSERT_TRUE(ClockLocalTime(seconds, &fields));
    EXPECT_EQ(fields.year, expected.tm_year);
    EXPECT_EQ(fields.month, expected.tm_mon);
    EXPECT_EQ(fields.day, expected.tm_mday);
    EXPECT_EQ(fields.hour, expected.tm_hour);
    EXPECT_EQ(fields.minute, expected.tm_min);
    EXPECT_EQ(fields.second, expected.tm_sec);
    EXPECT_EQ(fields.weekday, expected.tm_wday);
  }
  // A year beyond what the broken-down time can hold.
  LocalTimeFields fields{1, 2, 3, 4, 5, 6, 0};
  EXPECT_FALSE(ClockLocalTime(INT64_MAX, &fields));
  EXPECT_EQ(fields.year, 1);
  EXPECT_EQ(fields.second, 6);
}

}  // namespace
