// The processor's features as the colour conversion library sees them: CPUID
// and the operating system's extended-state register folded into one 64-bit
// mask, computed once and cached for the life of the process.
#ifndef PARVENIX_COLOUR_CONVERSION_CPU_FEATURES_H
#define PARVENIX_COLOUR_CONVERSION_CPU_FEATURES_H

#include <atomic>
#include <cstdint>
#include <cstring>

#include "colour_conversion/ColorConvert.h"

// What one CPUID query returns, in this order.
struct CpuidRegisters {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

// Bits of the feature mask; bits 15 to 63 are always 0.
constexpr uint64_t CpuFeatureMmx = 0x1;
constexpr uint64_t CpuFeatureSse = 0x2;
constexpr uint64_t CpuFeatureSse2 = 0x4;
constexpr uint64_t CpuFeatureSse3 = 0x8;
constexpr uint64_t CpuFeatureSsse3 = 0x10;
constexpr uint64_t CpuFeatureMovbe = 0x20;
constexpr uint64_t CpuFeatureSse41 = 0x40;
constexpr uint64_t CpuFeatureSse42 = 0x80;
constexpr uint64_t CpuFeatureAvx = 0x100;
constexpr uint64_t CpuFeatureAvxUsable = 0x200;
constexpr uint64_t CpuFeatureAes = 0x400;
constexpr uint64_t CpuFeaturePclmulqdq = 0x800;
constexpr uint64_t CpuFeatureFamily11Extension = 0x1000;
constexpr uint64_t CpuFeatureRdrand = 0x2000;
constexpr uint64_t CpuFeatureF16c = 0x4000;

// The feature code that IsFeatureEnabled answers 0 for while the AVX switch is off.
constexpr int32_t FeatureCodeAvx = 70;

// The processor this code runs on. The operations below that take a `cpu`
// work on any type with these three members, so that tests can describe
// processors this machine is not; without x86 there is no CPUID at all.
class HostCpuid {
 public:
  // 1 when the processor has the CPUID instruction.
  int32_t HasCpuid() const;
  void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) const;
  // The low word of XGETBV with ECX = 0; ask only when CPUID reports OSXSAVE.
  uint32_t ReadXcr0() const;
};

inline HostCpuid HostCpu() { return HostCpuid{}; }

// The cached mask and the flag that says it was computed.
struct FeatureMaskCache {
  std::atomic<uint64_t> mask{0};
  std::atomic<int32_t> computed{0};
};

// The process-wide cache that every GetCpuFeatureMask shares.
FeatureMaskCache& HostFeatureMaskCache();

// The mask of the chosen level, 3 until InitColorConvert stores it; nothing reads it.
extern uint64_t KeptFeatureMask;
// 1 when InitColorConvert chose level 3; nothing reads it.
extern int32_t Level3Marker;
// Level 5 needs this on (1); nothing in the library turns it off.
extern int32_t AvxSwitch;

int32_t HasCpuid();
void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf);
int32_t IsAvxEnabledByOs();
int32_t IsGenuineIntel();
// 1 and the mask in `mask`, or 0 and nothing written when there is no CPUID.
int32_t DetectCpuFeatures(uint64_t* mask);
int32_t IsFeatureEnabled(int32_t feature_code);
ConvertStatus SetLevelFeatureMask(uint64_t mask);

// The feature mask into `mask`; with the 8 characters "getinfoa" in `*mask`
// beforehand, `block` receives the CPUID leaf and sub-leaf that its EAX and
// ECX name, otherwise leaf 1. 36 without CPUID, -8 for a null `mask`, else 0.
ConvertStatus GetCpuFeatureMask(uint64_t* mask, CpuidRegisters* block);

// The same on a given processor and cache; the forms above use HostCpu() and
// HostFeatureMaskCache().

namespace cpu_features_detail {
constexpr uint32_t Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }
}  // namespace cpu_features_detail

template <class Cpu>
int32_t IsAvxEnabledByOs(const Cpu& cpu) {
  using cpu_features_detail::Bit;
  if (cpu.HasCpuid() == 0) return 0;
  CpuidRegisters leaf1;
  cpu.ReadCpuid(&leaf1, 1, 0);
  // XGETBV faults unless the operating system has turned on OSXSAVE.
  if (Bit(leaf1.ecx, 27) == 0 || Bit(leaf1.ecx, 28) == 0) return 0;
  // XMM (bit 1) and YMM (bit 2) state both saved on a context switch.
  return (cpu.ReadXcr0() & 6u) == 6u ? 1 : 0;
}

template <class Cpu>
int32_t IsGenuineIntel(const Cpu& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  CpuidRegisters leaf0;
  cpu.ReadCpuid(&leaf0, 0, 0);
  char vendor[12];
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}

// The mask from leaf 1 (and XGETBV and leaf 0x20000001 only where needed),
// uncached; the processor must have CPUID.
template <class Cpu>
uint64_t ComputeFeatureMask(const Cpu& cpu) {
  using cpu_features_detail::Bit;
  CpuidRegisters leaf1;
  cpu.ReadCpuid(&leaf1, 1, 0);
  const uint32_t ecx = leaf1.ecx;
  const uint32_t edx = leaf1.edx;
  uint64_t mask = 0;
  if (Bit(edx, 23)) mask |= CpuFeatureMmx;
  if (Bit(edx, 25)) mask |= CpuFeatureSse;
  if (Bit(edx, 26)) mask |= CpuFeatureSse2;
  if (Bit(ecx, 0)) mask |= CpuFeatureSse3;
  if (Bit(ecx, 9)) mask |= CpuFeatureSsse3;
  if (Bit(ecx, 22)) mask |= CpuFeatureMovbe;
  if (Bit(ecx, 19)) mask |= CpuFeatureSse41;
  if (Bit(ecx, 20)) mask |= CpuFeatureSse42;
  if (Bit(ecx, 28)) mask |= CpuFeatureAvx;
  if (Bit(ecx, 27) && Bit(ecx, 28) && IsAvxEnabledByOs(cpu)) mask |= CpuFeatureAvxUsable;
  if (Bit(ecx, 25)) mask |= CpuFeatureAes;
  if (Bit(ecx, 1)) mask |= CpuFeaturePclmulqdq;
  if (((leaf1.eax >> 8) & 0xFu) == 11u) {
    CpuidRegisters extension;
    cpu.ReadCpuid(&extension, 0x20000001u, 0);
    if (Bit(extension.edx, 1)) mask |= CpuFeatureFamily11Extension;
  }
  if (Bit(ecx, 30)) mask |= CpuFeatureRdrand;
  if (Bit(ecx, 29)) mask |= CpuFeatureF16c;
  return mask;
}

template <class Cpu>
int32_t DetectCpuFeatures(const Cpu& cpu, FeatureMaskCache& cache, uint64_t* mask) {
  if (cache.computed.load(std::memory_order_acquire) != 0) {
    *mask = cache.mask.load(std::memory_order_relaxed);
    return 1;
  }
  if (cpu.HasCpuid() == 0) return 0;
  // Threads that race here compute and store the same value.
  const uint64_t computed = ComputeFeatureMask(cpu);
  cache.mask.store(computed, std::memory_order_relaxed);
  cache.computed.store(1, std::memory_order_release);
  *mask = computed;
  return 1;
}

template <class Cpu>
ConvertStatus GetCpuFeatureMask(const Cpu& cpu, FeatureMaskCache& cache, uint64_t* mask,
                                CpuidRegisters* block) {
  uint64_t features = 0;
  if (DetectCpuFeatures(cpu, cache, &features) == 0) return StatusCpuNotSupported;
  if (mask == nullptr) return StatusNullPointer;
  char request[8];
  std::memcpy(request, mask, sizeof request);
  *mask = features;
  if (block != nullptr) {
    uint32_t leaf = 1;
    uint32_t sub_leaf = 0;
    if (std::memcmp(request, "getinfoa", 8) == 0) {
      leaf = block->eax;
      sub_leaf = block->ecx;
    }
    cpu.ReadCpuid(block, leaf, sub_leaf);
  }
  return StatusOk;
}

#endif
