// The user's short-date format, read once at load, decides the order of the
// date in every time stamp.
#ifndef PARVENIX_LIBRARY_USER_DATE_ORDER_H
#define PARVENIX_LIBRARY_USER_DATE_ORDER_H

#include <cstdint>

#include "platform/ShortDateFormats.h"

constexpr int32_t kDateFormatSize = 200;
// The first short-date format the system reported (a picture such as
// dd.MM.yyyy), at most 199 characters; empty when none was.
extern char DateFormat[kDateFormatSize];

// Empties DateFormat, lets the system enumerate the user's short-date formats
// into it and sets DateOrder from it.
void DetectDateOrder();

// Keeps the first format reported while DateFormat is empty; always non-zero,
// so that the enumeration goes on.
int PX_SYSTEM_CALLBACK DateFormatEnumProc(char* format);

// The order of a picture, from the first "d", "M" and "y" in it (a letter
// that is missing counts as standing before the first character): 1 for day,
// month, year; 2 for month, day, year; 0 for anything else.
int32_t DateOrderOfFormat(const char* format);

#endif
