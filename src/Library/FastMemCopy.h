// The unchecked block copy: small copies go to memcpy, large ones to a vector
// kernel chosen once at load from the processor's features.
#ifndef PARVENIX_LIBRARY_FAST_MEM_COPY_H
#define PARVENIX_LIBRARY_FAST_MEM_COPY_H

#include <cstddef>
#include <cstdint>

// Copies `count` (0 or more) bytes; the areas must not overlap. No checks.
void* FastMemCopy(void* destination, const void* source, int32_t count);

// A copy kernel: copies `count` bytes forward and returns `destination`. The
// platform's memcpy has this form, so it can stand in any slot.
using MemCopyKernel = void* (*)(void* destination, const void* source, size_t count);

// The four slots of the kernel table.
enum FastMemCopySlot : int32_t {
  kFastMemCopyPlatform = -1,       // not a slot: below the threshold, memcpy itself
  kFastMemCopyUnaligned = 0,       // unaligned source, stores to the cache
  kFastMemCopyAligned = 1,         // both pointers 16-byte aligned, stores to the cache
  kFastMemCopyStreamUnaligned = 2, // unaligned source, non-temporal stores (not read)
  kFastMemCopyStreamAligned = 3,   // both aligned, non-temporal stores (not read)
};
constexpr int32_t kFastMemCopySlots = 4;

// Copies below this many bytes never reach a kernel.
constexpr int32_t kFastMemCopyThreshold = 144;

// The kernel table: memcpy in every slot until `InitFastMemCopy` has run at
// load, as the library's last static initialiser; never changed afterwards.
extern MemCopyKernel FastMemCopyTable[kFastMemCopySlots];

// The slot a copy of `count` bytes between these pointers runs through.
inline FastMemCopySlot FastMemCopySlotFor(const void* destination, const void* source,
                                          int32_t count) {
  if (count < kFastMemCopyThreshold) return kFastMemCopyPlatform;
  const uintptr_t both = reinterpret_cast<uintptr_t>(destination) | reinterpret_cast<uintptr_t>(source);
  return (both & 15) == 0 ? kFastMemCopyAligned : kFastMemCopyUnaligned;
}

// The kernels for a processor whose CPUID leaf 1 reports `features_edx`:
// SSE2 (bit 26) gives the four SSE2 kernels, else MMX (bit 23) the MMX kernel
// in every slot, else memcpy. Builds without x86 kernels always give memcpy.
void ChooseFastMemCopyKernels(uint32_t features_edx, MemCopyKernel table[kFastMemCopySlots]);

// The EDX word of CPUID leaf 1 of this processor; 0 where there is no CPUID.
uint32_t ReadCpuFeaturesEdx();

#endif
