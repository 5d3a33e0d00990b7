// The load-time object that prepares the time stamps: the Sunday tables and
// the user's date order.
#ifndef PARVENIX_LIBRARY_LIBRARY_INIT_H
#define PARVENIX_LIBRARY_LIBRARY_INIT_H

#include <cstdint>

#include "Library/SynchronizedClass.h"

class LibraryInit : public SynchronizedClass<LibraryInit> {
 public:
  // Takes the local time, sets the library defaults, keeps the millisecond,
  // fills the Sunday tables and detects the user's date order.
  LibraryInit();
  ~LibraryInit() override = default;
};

// Two settings, 10 and 5 at load, 100 and 40 once LibraryInit has run; and the
// millisecond of the local time when it ran. Nothing reads them.
extern int32_t LibrarySettings[2];
extern int32_t StartMillisecond;

void SetLibraryDefaults();

#endif
