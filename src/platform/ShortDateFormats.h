// The short-date formats of the user's locale, which decide the order of the
// date in the logs' time stamps.
#ifndef PARVENIX_PLATFORM_SHORT_DATE_FORMATS_H
#define PARVENIX_PLATFORM_SHORT_DATE_FORMATS_H

#if defined(_WIN32)
#define PX_SYSTEM_CALLBACK __stdcall
#else
#define PX_SYSTEM_CALLBACK
#endif

// Receives one format as a picture in the system's date letters: d for the
// day, M for the month, y for the year, repeated for the width (dd.MM.yyyy,
// M/d/yy). Returns non-zero to go on with the next format. The calling
// convention is the system's, so that the enumeration can call it directly.
using ShortDateFormatProc = int(PX_SYSTEM_CALLBACK*)(char* format);

// Calls `proc` for each short-date format of the user's default locale, the
// user's own choice first. On Windows the user's regional settings; on POSIX
// systems the one date format of the locale that the environment names for
// dates (LC_ALL, then LC_TIME, then LANG), whatever the process has set with
// setlocale; the C locale writes the month first. False when the formats
// cannot be read.
bool EnumShortDateFormats(ShortDateFormatProc proc);

#endif
