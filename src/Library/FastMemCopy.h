// The unchecked block copy: small copies go to memcpy, large ones to a vector
// kernel chosen once at load from the processor's features.
#ifndef PARVENIX_LIBRARY_FAST_MEM_COPY_H
#define PARVENIX_LIBRARY_FAST_MEM_COPY_H

#include <cstdint>

// Copies `count` (0 or more) bytes; the areas must not overlap. No checks.
void* FastMemCopy(void* destination, const void* source, int32_t count);

#endif
