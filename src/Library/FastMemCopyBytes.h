// The byte-by-byte part of the copy kernels: short copies, the bytes that
// align the destination, and the rest after the last whole block.
#ifndef PARVENIX_LIBRARY_FAST_MEM_COPY_BYTES_H
#define PARVENIX_LIBRARY_FAST_MEM_COPY_BYTES_H

#include <cstddef>
#include <cstdint>

inline void CopyBytesForward(uint8_t* destination, const uint8_t* source, size_t count) {
  for (size_t i = 0; i < count; ++i) destination[i] = source[i];
}

// Bytes from `pointer` up to the next multiple of `alignment` (a power of two).
inline size_t BytesToBoundary(const void* pointer, uintptr_t alignment) {
  return static_cast<size_t>((alignment - (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1))) &
                             (alignment - 1));
}

#endif
