#include "platform/Clock.h"
#include "platform/LocalTimeFields.h"

#include <sys/timeb.h>

#include <ctime>

// The C runtime's clock with milliseconds. Its time_t is 64 bits wide, so the
// stamps stay right after 2038.
ClockReading ClockNow() {
  struct _timeb now {};
  _ftime(&now);
  return ClockReading{static_cast<int64_t>(now.time), static_cast<int32_t>(now.millitm)};
}

bool ClockLocalTime(int64_t seconds, LocalTimeFields* fields) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  if (static_cast<int64_t>(when) != seconds) return false;
  // The C runtime keeps one result per thread, so threads stamping at once
  // do not share it; it is copied out at once.
  const std::tm* local = std::localtime(&when);
  if (local == nullptr) return false;
  CopyLocalTime(*local, fields);
  return true;
}
