/* windows.h with the tests' own names (byte, min, max) kept free of its
 * macros and types. */
#ifndef PARVENIX_TESTS_COMPAT_LEAN_WINDOWS_H
#define PARVENIX_TESTS_COMPAT_LEAN_WINDOWS_H

#pragma GCC system_header

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif
