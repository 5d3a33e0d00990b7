/*
 * Reads the processor's features through CPUID and XGETBV and holds the process-wide feature
 * settings. HostCpuid's methods touch the hardware; the free functions pass HostCpu(), and where
 * needed the shared mask cache, to overloads that take them as arguments. Builds for other
 * processors report no CPUID and zero registers.
 */
#include "colour_conversion/CpuFeatures.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define PX_CPU_X86 1
#else
#define PX_CPU_X86 0
#endif

uint64_t KeptFeatureMask = 3;
int32_t Level3Marker = 0;
int32_t AvxSwitch = 1;

int32_t HostCpuid::HasCpuid() const {
#if defined(__x86_64__)
  // Toggle the ID flag (bit 21) and see whether it sticks. The pushes go
  // below the red zone, which the compiler may be using in this frame.
  uint64_t before;
  uint64_t after;
  // The first pushed copy of the flags stays on the stack until the last popfq restores it; the
  // second is read, toggled, loaded and read back.
  __asm__ volatile(
      "addq $-128, %%rsp\n\t"
      "pushfq\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq $0x200000, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "popfq\n\t"
      "subq $-128, %%rsp\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc", "memory");
  // XOR leaves only the bits that changed, so bit 21 is set here exactly when the toggle stuck.
  return ((before ^ after) & 0x200000u) != 0 ? 1 : 0;
#elif defined(__i386__)
  uint32_t before;
  uint32_t after;
  // The same test without moving the stack pointer first, since the 32-bit ABI has no red zone.
  __asm__ volatile(
      "pushfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl $0x200000, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "popfl\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc", "memory");
  return ((before ^ after) & 0x200000u) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

void HostCpuid::ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) const {
#if PX_CPU_X86
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // The count form also loads ECX, which leaves with sub-leaves need to select the right one.
  __cpuid_count(leaf, sub_leaf, eax, ebx, ecx, edx);
  block->eax = eax;
  block->ebx = ebx;
  block->ecx = ecx;
  block->edx = edx;
#else
  (void)leaf;
  (void)sub_leaf;
  *block = CpuidRegisters{0, 0, 0, 0};
#endif
}

// XGETBV raises an invalid-opcode fault unless the system has enabled XSAVE, so check CPUID's
// OSXSAVE bit before calling. The SSE and AVX state bits lie in the low half, which is all that is
// returned.
uint32_t HostCpuid::ReadXcr0() const {
#if PX_CPU_X86
  // Spelled out so that this file needs no XSAVE compiler flag.
  uint32_t low;
  uint32_t high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  (void)high;
  return low;
#else
  return 0;
#endif
}

FeatureMaskCache& HostFeatureMaskCache() {
  // Built on first use, so load-time code can call this regardless of the order in which files are
  // initialised.
  static FeatureMaskCache cache;
  return cache;
}

int32_t HasCpuid() { return HostCpu().HasCpuid(); }

void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) {
  HostCpu().ReadCpuid(block, leaf, sub_leaf);
}

int32_t IsAvxEnabledByOs() { return IsAvxEnabledByOs(HostCpu()); }

int32_t IsGenuineIntel() { return IsGenuineIntel(HostCpu()); }

int32_t DetectCpuFeatures(uint64_t* mask) {
  return DetectCpuFeatures(HostCpu(), HostFeatureMaskCache(), mask);
}

int32_t IsFeatureEnabled(int32_t feature_code) {
  // Gives 0 only for the AVX code while AvxSwitch is 0; every other code gives 1, even one that
  // names no feature.
  return feature_code == FeatureCodeAvx && AvxSwitch == 0 ? 0 : 1;
}

ConvertStatus SetLevelFeatureMask(uint64_t mask) {
  KeptFeatureMask = mask;
  return StatusOk;
}

ConvertStatus GetCpuFeatureMask(uint64_t* mask, CpuidRegisters* block) {
  return GetCpuFeatureMask(HostCpu(), HostFeatureMaskCache(), mask, block);
}
