#include <windows.h>

#include "platform/ShortDateFormats.h"

// The enumeration calls back with each short-date picture of the user's
// default locale, the user's own choice first.
bool EnumShortDateFormats(ShortDateFormatProc proc) {
  return EnumDateFormatsA(proc, LOCALE_USER_DEFAULT, DATE_SHORTDATE) != FALSE;
}
