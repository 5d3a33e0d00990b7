// The library's one way to heap memory. A failed allocation calls the
// library's out-of-memory handler with the byte count and then yields null;
// the host's own allocations and those of the coding libraries keep the
// runtime's behaviour, since a library must not change how its host's
// allocations fail.
#ifndef PARVENIX_LIBRARY_ALLOCATION_H
#define PARVENIX_LIBRARY_ALLOCATION_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Called with the byte count when an allocation finds no memory; a non-zero
// result tries the allocation again, 0 gives up and the allocation yields null.
using OutOfMemoryHandler = int32_t (*)(uint32_t bytes);

// Installs `handler` (null for none) and returns the one it replaces.
OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler handler);

// `bytes` of memory for any object, or null after the handler has given up.
void* LibraryAllocate(size_t bytes);
// Releases memory of LibraryAllocate; null does nothing.
void LibraryFree(void* memory);

// A new T built from `args` in memory of LibraryAllocate, or null. The memory
// comes from the runtime's allocation operator, so `delete` releases it.
template <typename T, typename... Args>
T* NewObject(Args&&... args) {
  void* memory = LibraryAllocate(sizeof(T));
  return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

// Fault injection for tests: the next `count` allocations find no memory.
void FailNextAllocations(int32_t count);

#endif
