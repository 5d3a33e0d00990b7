/* No AddressSanitizer on this target: its poisoning calls do nothing. */
#ifndef PARVENIX_TESTS_COMPAT_SANITIZER_ASAN_INTERFACE_H
#define PARVENIX_TESTS_COMPAT_SANITIZER_ASAN_INTERFACE_H

#pragma GCC system_header

#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))

#endif
