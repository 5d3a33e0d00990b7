#include "platform/Clock.h"
#include "platform/LocalTimeFields.h"

#include <ctime>

ClockReading ClockNow() {
  timespec now{};
  // The realtime clock is always there on the systems we build for; should it
  // fail, the epoch is a better stamp than an uninitialised one.
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return ClockReading{0, 0};
  return ClockReading{static_cast<int64_t>(now.tv_sec), static_cast<int32_t>(now.tv_nsec / 1000000)};
}

bool ClockLocalTime(int64_t seconds, LocalTimeFields* fields) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  if (static_cast<int64_t>(when) != seconds) return false;
  // The reentrant form: two threads stamping at once must not share one result.
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return false;
  CopyLocalTime(local, fields);
  return true;
}
