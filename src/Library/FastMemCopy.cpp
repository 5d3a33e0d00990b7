#include "Library/FastMemCopy.h"

#include <cstring>

#include "Library/FastMemCopyKernels.h"
#include "platform/LoadOrder.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

// Constant-initialised, so that copies made by earlier static initialisers
// already work.
MemCopyKernel FastMemCopyTable[kFastMemCopySlots] = {std::memcpy, std::memcpy, std::memcpy,
                                                     std::memcpy};

void* FastMemCopy(void* destination, const void* source, int32_t count) {
  const FastMemCopySlot slot = FastMemCopySlotFor(destination, source, count);
  if (slot == kFastMemCopyPlatform) {
    // A count of 0 (or a negative one, which callers never pass) copies
    // nothing; memcpy is not called, as it may not be given null pointers.
    if (count <= 0) return destination;
    // Hidden from the optimiser: knowing the count is below 144, the compiler
    // would replace the runtime's copy with a slower loop of its own.
    size_t bytes = static_cast<size_t>(count);
    __asm__("" : "+r"(bytes));
    return std::memcpy(destination, source, bytes);
  }
  return FastMemCopyTable[slot](destination, source, static_cast<size_t>(count));
}

void ChooseFastMemCopyKernels(uint32_t features_edx, MemCopyKernel table[kFastMemCopySlots]) {
  for (int32_t slot = 0; slot < kFastMemCopySlots; ++slot) table[slot] = std::memcpy;
#if PARVENIX_HAVE_X86_KERNELS
  constexpr uint32_t kSse2 = 1u << 26;
  constexpr uint32_t kMmx = 1u << 23;
  if ((features_edx & kSse2) != 0) {
    table[kFastMemCopyUnaligned] = FastMemCopySSE2Unaligned;
    table[kFastMemCopyAligned] = FastMemCopySSE2Aligned;
    table[kFastMemCopyStreamUnaligned] = FastMemCopySSE2StreamUnaligned;
    table[kFastMemCopyStreamAligned] = FastMemCopySSE2StreamAligned;
  } else if ((features_edx & kMmx) != 0) {
    for (int32_t slot = 0; slot < kFastMemCopySlots; ++slot) table[slot] = FastMemCopyMMX;
  }
#else
  (void)features_edx;
#endif
}

uint32_t ReadCpuFeaturesEdx() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  return edx;
#else
  return 0;
#endif
}

// Fills FastMemCopyTable for this processor, once, at load.
PX_LOAD_FUNCTION(PX_LOAD_ORDER_FAST_COPY) void InitFastMemCopy() {
  ChooseFastMemCopyKernels(ReadCpuFeaturesEdx(), FastMemCopyTable);
}
