// The processor's features as the colour conversion library sees them: CPUID
// and the operating system's extended-state register folded into one 64-bit
// mask, computed once and cached for the life of the process.
#ifndef PARVENIX_COLOUR_CONVERSION_CPU_FEATURES_H
#define PARVENIX_COLOUR_CONVERSION_CPU_FEATURES_H

#include <atomic>
#include <cstdint>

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

// Where CPUID and XGETBV answers come from: the processor itself, or, in
// tests, a processor described by a table.
class CpuidSource {
 public:
  // 1 when the processor has the CPUID instruction.
  virtual int32_t HasCpuid() const = 0;
  virtual void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) const = 0;
  // The low word of XGETBV with ECX = 0; asked only when CPUID reports OSXSAVE.
  virtual uint32_t ReadXcr0() const = 0;

 protected:
  ~CpuidSource() = default;
};

// The processor this code runs on (no CPUID at all on other architectures).
const CpuidSource& HostCpu();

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
int32_t IsAvxEnabledByOs(const CpuidSource& cpu);
int32_t IsGenuineIntel(const CpuidSource& cpu);
// The mask from leaf 1 (and XGETBV and leaf 0x20000001 where needed), uncached;
// the processor must have CPUID.
uint64_t ComputeFeatureMask(const CpuidSource& cpu);
int32_t DetectCpuFeatures(const CpuidSource& cpu, FeatureMaskCache& cache, uint64_t* mask);
ConvertStatus GetCpuFeatureMask(const CpuidSource& cpu, FeatureMaskCache& cache, uint64_t* mask,
                                CpuidRegisters* block);

#endif
