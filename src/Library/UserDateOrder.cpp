/*
 * Gets the date order by emptying DateFormat, having the system's enumeration call back to fill
 * it, and comparing letter positions in the stored picture.
 */
#include "Library/UserDateOrder.h"

#include <cstring>

#include "Library/DateTime.h"
#include "Library/Tools.h"

char DateFormat[kDateFormatSize] = {};

namespace {

int32_t FirstAt(const char* text, char letter) {
  const char* found = std::strchr(text, letter);
  return found != nullptr ? static_cast<int32_t>(found - text) : -1;
}

}  // namespace

int PX_SYSTEM_CALLBACK DateFormatEnumProc(char* format) {
  if (StrLen(DateFormat, __FILE__, __LINE__) == 0) StrCopy(DateFormat, format, kDateFormatSize);
  return 1;
}

int32_t DateOrderOfFormat(const char* format) {
  const int32_t year = FirstAt(format, 'y');
  const int32_t month = FirstAt(format, 'M');
  const int32_t day = FirstAt(format, 'd');
  // dd.MM.yyyy has d, M, y at 0, 3, 6 and gives 1; M/d/yyyy gives 2. An empty picture puts all
  // three at -1, so both strict tests fail and 0 results.
  if (day < month && month < year) return 1;
  if (month < day && day < year) return 2;
  return 0;
}

void DetectDateOrder() {
  ZeroStr(DateFormat, __FILE__, __LINE__);
  (void)EnumShortDateFormats(DateFormatEnumProc);
  DateOrder = DateOrderOfFormat(DateFormat);
}
