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

namespace {

constexpr uint32_t Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

class HostCpuidSource final : public CpuidSource {
 public:
  constexpr HostCpuidSource() = default;

  int32_t HasCpuid() const override {
#if defined(__x86_64__)
    // Toggle the ID flag (bit 21) and see whether it sticks. The pushes go
    // below the red zone, which the compiler may be using in this frame.
    uint64_t before;
    uint64_t after;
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
    return ((before ^ after) & 0x200000u) != 0 ? 1 : 0;
#elif defined(__i386__)
    uint32_t before;
    uint32_t after;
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

  void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) const override {
#if PX_CPU_X86
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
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

  uint32_t ReadXcr0() const override {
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
};

}  // namespace

const CpuidSource& HostCpu() {
  static const HostCpuidSource cpu;
  return cpu;
}

FeatureMaskCache& HostFeatureMaskCache() {
  static FeatureMaskCache cache;
  return cache;
}

int32_t IsAvxEnabledByOs(const CpuidSource& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  CpuidRegisters leaf1;
  cpu.ReadCpuid(&leaf1, 1, 0);
  // XGETBV faults unless the operating system has turned on OSXSAVE.
  if (Bit(leaf1.ecx, 27) == 0 || Bit(leaf1.ecx, 28) == 0) return 0;
  // XMM (bit 1) and YMM (bit 2) state both saved on a context switch.
  return (cpu.ReadXcr0() & 6u) == 6u ? 1 : 0;
}

int32_t IsGenuineIntel(const CpuidSource& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  CpuidRegisters leaf0;
  cpu.ReadCpuid(&leaf0, 0, 0);
  char vendor[12];
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}

uint64_t ComputeFeatureMask(const CpuidSource& cpu) {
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

int32_t DetectCpuFeatures(const CpuidSource& cpu, FeatureMaskCache& cache, uint64_t* mask) {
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

ConvertStatus GetCpuFeatureMask(const CpuidSource& cpu, FeatureMaskCache& cache, uint64_t* mask,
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
  return feature_code == FeatureCodeAvx && AvxSwitch == 0 ? 0 : 1;
}

ConvertStatus SetLevelFeatureMask(uint64_t mask) {
  KeptFeatureMask = mask;
  return StatusOk;
}

ConvertStatus GetCpuFeatureMask(uint64_t* mask, CpuidRegisters* block) {
  return GetCpuFeatureMask(HostCpu(), HostFeatureMaskCache(), mask, block);
}
