#include "colour_conversion/CpuQueries.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define PX_CPU_X86 1
#else
#define PX_CPU_X86 0
#endif

namespace {

constexpr uint32_t Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

CpuidRegisters Query(const CpuidSource& cpu, uint32_t leaf, uint32_t sub_leaf = 0) {
  CpuidRegisters block{0, 0, 0, 0};
  cpu.ReadCpuid(&block, leaf, sub_leaf);
  return block;
}

// The processor's defaults, the answers where there is no x87 or SSE.
constexpr uint16_t kDefaultControlWord = 0x037F;
constexpr uint32_t kDefaultMxcsr = 0x1F80;

// The portable flag of each exception bit, bit 0 (invalid) to bit 5 (inexact);
// the control word's mask bits and the status word's exception bits share it.
constexpr uint32_t kExceptionFlags[6] = {FpuFlagInvalid,  FpuFlagDenormal, FpuFlagDivideByZero,
                                         FpuFlagOverflow, FpuFlagUnderflow, FpuFlagInexact};
constexpr uint32_t kAllFlags = FpuFlagInvalid | FpuFlagDenormal | FpuFlagDivideByZero |
                               FpuFlagOverflow | FpuFlagUnderflow | FpuFlagInexact |
                               FpuRoundingMask | FpuPrecisionMask | FpuFlagInfinityControl;

uint32_t ExceptionBitsToFlags(uint16_t word) {
  uint32_t flags = 0;
  for (int bit = 0; bit < 6; ++bit) {
    if (Bit(word, bit)) flags |= kExceptionFlags[bit];
  }
  return flags;
}

void LoadFpuControlWord(uint16_t word) {
#if PX_CPU_X86
  __asm__ volatile("fldcw %0" : : "m"(word));
#else
  (void)word;
#endif
}

void LoadMxcsr(uint32_t value) {
#if PX_CPU_X86
  __asm__ volatile("ldmxcsr %0" : : "m"(value));
#else
  (void)value;
#endif
}

}  // namespace

void GetCpuDescription(const CpuidSource& cpu, CpuDescription* record) {
  const uint32_t unused = record->unused;
  *record = CpuDescription{};
  record->unused = unused;
  if (cpu.HasCpuid() == 0) return;
  const CpuidRegisters leaf1 = Query(cpu, 1);
  const CpuidRegisters leaf2 = Query(cpu, 2);
  record->family = (leaf1.eax >> 8) & 0xFu;
  record->stepping = leaf1.eax & 0xFu;
  record->model = (leaf1.eax >> 4) & 0xFu;
  record->processor_type = (leaf1.eax >> 12) & 0x3u;
  record->leaf1_edx = leaf1.edx;
  record->leaf2_eax = leaf2.eax;
  record->leaf2_edx = leaf2.edx;
  record->mmx = Bit(leaf1.edx, 23);
  record->sse = Bit(leaf1.edx, 25);
  record->sse2 = Bit(leaf1.edx, 26);
  record->hyper_threading = HasHyperThreading(cpu);
  record->sse3 = Bit(leaf1.ecx, 0);
  record->x64 = Has64BitMode(cpu);
  record->ssse3 = Bit(leaf1.ecx, 9);
  record->cores_per_package = GetCoresPerPackage(cpu);
  record->sse41 = Bit(leaf1.ecx, 19);
  record->sse42 = Bit(leaf1.ecx, 20);
  record->extended_family = (leaf1.eax >> 20) & 0xFFu;
  record->extended_model = (leaf1.eax >> 16) & 0xFu;
  record->movbe = Bit(leaf1.ecx, 22);
  record->avx = Bit(leaf1.ecx, 28);
  record->osxsave = Bit(leaf1.ecx, 27);
}

void GetCpuDescription(CpuDescription* record) { GetCpuDescription(HostCpu(), record); }

int32_t HasLeaf1Feature(const CpuidSource& cpu, Leaf1Feature feature) {
  if (cpu.HasCpuid() == 0) return 0;
  const CpuidRegisters leaf1 = Query(cpu, 1);
  switch (feature) {
    case Leaf1Feature::Tsc: return Bit(leaf1.edx, 4);
    case Leaf1Feature::Mmx: return Bit(leaf1.edx, 23);
    case Leaf1Feature::Sse: return Bit(leaf1.edx, 25);
    case Leaf1Feature::Sse2: return Bit(leaf1.edx, 26);
    case Leaf1Feature::Sse3: return Bit(leaf1.ecx, 0);
    case Leaf1Feature::Ssse3: return Bit(leaf1.ecx, 9);
    case Leaf1Feature::Sse41: return Bit(leaf1.ecx, 19);
    case Leaf1Feature::Sse42: return Bit(leaf1.ecx, 20);
    case Leaf1Feature::Movbe: return Bit(leaf1.ecx, 22);
  }
  return 0;
}

int32_t HasTsc() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Tsc); }
int32_t HasMmx() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Mmx); }
int32_t HasSse() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse); }
int32_t HasSse2() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse2); }
int32_t HasSse3() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse3); }
int32_t HasSsse3() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Ssse3); }
int32_t HasSse41() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse41); }
int32_t HasSse42() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse42); }
int32_t HasMovbe() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Movbe); }

int32_t HasHyperThreading(const CpuidSource& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  const CpuidRegisters leaf1 = Query(cpu, 1);
  return Bit(leaf1.edx, 28) != 0 && ((leaf1.ebx >> 16) & 0xFFu) > 1 ? 1 : 0;
}
int32_t HasHyperThreading() { return HasHyperThreading(HostCpu()); }

uint32_t GetHighestCpuidLeaf(const CpuidSource& cpu) {
  return cpu.HasCpuid() != 0 ? Query(cpu, 0).eax : 0;
}
uint32_t GetHighestCpuidLeaf() { return GetHighestCpuidLeaf(HostCpu()); }

uint32_t GetCoresPerPackage(const CpuidSource& cpu) {
  if (GetHighestCpuidLeaf(cpu) < 4) return 1;
  return ((Query(cpu, 4, 0).eax >> 26) & 0x3Fu) + 1;
}
uint32_t GetCoresPerPackage() { return GetCoresPerPackage(HostCpu()); }

int32_t Has64BitMode(const CpuidSource& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  if (Query(cpu, 0x80000000u).eax < 0x80000001u) return 0;
  return static_cast<int32_t>(Bit(Query(cpu, 0x80000001u).edx, 29));
}
int32_t Has64BitMode() { return Has64BitMode(HostCpu()); }

uint64_t ReadTimeStampCounter() {
#if PX_CPU_X86
  return __rdtsc();
#else
  return 0;
#endif
}

int32_t LookupCacheDescriptor(const CpuidSource& cpu, const CacheDescriptorPair* table) {
  if (table == nullptr || cpu.HasCpuid() == 0) return -1;
  const CpuidRegisters leaf2 = Query(cpu, 2);
  // The low byte of EAX is the number of queries leaf 2 needs, not a descriptor.
  if ((leaf2.eax & 0xFFu) != 1u) return -1;
  bool reported[256] = {};
  const uint32_t words[4] = {leaf2.eax, leaf2.ebx, leaf2.ecx, leaf2.edx};
  for (int r = 0; r < 4; ++r) {
    if (Bit(words[r], 31)) continue;  // a register with bit 31 set holds no descriptors
    for (int byte = r == 0 ? 1 : 0; byte < 4; ++byte) reported[(words[r] >> (8 * byte)) & 0xFFu] = true;
  }
  for (const CacheDescriptorPair* pair = table; pair->descriptor != 0; ++pair) {
    if (reported[pair->descriptor & 0xFFu]) return pair->value;
  }
  return -1;
}

int32_t LookupCacheDescriptor(const CacheDescriptorPair* table) {
  return LookupCacheDescriptor(HostCpu(), table);
}

uint32_t GetMxcsr() {
#if PX_CPU_X86
  uint32_t value;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
#else
  return kDefaultMxcsr;
#endif
}

uint32_t ResetMxcsr() {
  const uint32_t old = GetMxcsr();
  LoadMxcsr(kDefaultMxcsr);
  return old;
}

uint32_t SetMxcsr(uint32_t value, uint32_t mask) {
  const uint32_t old = GetMxcsr();
  LoadMxcsr((old & ~mask) | (value & mask));
  return old;
}

void SetMxcsrRounding(uint32_t rounding) {
  const uint32_t old = GetMxcsr();
  const uint32_t updated = (old & ~0x6000u) | ((rounding & 3u) << 13);
  if (updated != old) LoadMxcsr(updated);
}

uint16_t GetFpuControlWord() {
#if PX_CPU_X86
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
#else
  return kDefaultControlWord;
#endif
}

uint16_t SetFpuControlWord(uint16_t value, uint16_t mask) {
  const uint16_t old = GetFpuControlWord();
  LoadFpuControlWord(static_cast<uint16_t>((old & ~mask) | (value & mask)));
  return old;
}

void UpdateFpuControlWord(uint16_t word) {
  if (GetFpuControlWord() != word) LoadFpuControlWord(word);
}

uint16_t GetFpuStatusWord() {
#if PX_CPU_X86
  uint16_t word;
  __asm__ volatile("fnstsw %0" : "=m"(word));
  return word;
#else
  return 0;
#endif
}

uint16_t ClearFpuStatusWord() {
  const uint16_t word = GetFpuStatusWord();
#if PX_CPU_X86
  __asm__ volatile("fnclex");
#endif
  return word;
}

uint32_t FpuControlWordToFlags(uint16_t control_word) {
  uint32_t flags = ExceptionBitsToFlags(control_word);
  flags |= static_cast<uint32_t>((control_word >> 10) & 3u) << 8;
  // Precision control 3 (64-bit), 2 (53-bit), 0 (24-bit), 1 (reserved).
  constexpr uint32_t kPrecision[4] = {0x20000, 0x30000, 0x10000, 0x00000};
  flags |= kPrecision[(control_word >> 8) & 3u];
  if (Bit(control_word, 12)) flags |= FpuFlagInfinityControl;
  return flags;
}

uint16_t FlagsToFpuControlWord(uint32_t flags) {
  uint32_t word = 0;
  for (int bit = 0; bit < 6; ++bit) {
    if ((flags & kExceptionFlags[bit]) != 0) word |= 1u << bit;
  }
  word |= ((flags & FpuRoundingMask) >> 8) << 10;
  constexpr uint32_t kPrecisionControl[4] = {3, 2, 0, 1};
  word |= kPrecisionControl[(flags & FpuPrecisionMask) >> 16] << 8;
  if ((flags & FpuFlagInfinityControl) != 0) word |= 1u << 12;
  return static_cast<uint16_t>(word);
}

uint32_t FpuStatusWordToFlags(uint16_t status_word) { return ExceptionBitsToFlags(status_word); }

uint32_t SetFpuControlFlags(uint32_t value, uint32_t mask) {
  const uint32_t current = FpuControlWordToFlags(GetFpuControlWord());
  const uint32_t flags = ((current & ~mask) | (value & mask)) & kAllFlags;
  LoadFpuControlWord(FlagsToFpuControlWord(flags));
  return flags;
}

uint32_t GetFpuStatusFlags() { return FpuStatusWordToFlags(GetFpuStatusWord()); }

uint32_t ClearFpuStatusFlags() { return FpuStatusWordToFlags(ClearFpuStatusWord()); }

int32_t IsNanDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint64_t exponent = (bits >> 52) & 0x7FFu;
  const uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  return exponent == 0x7FFu && fraction != 0 ? 1 : 0;
}

int32_t IsFiniteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return ((bits >> 52) & 0x7FFu) == 0x7FFu ? 0 : 1;
}

int32_t HasDenormalsAreZero() {
#if PX_CPU_X86
  alignas(16) uint8_t area[512] = {};
  __asm__ volatile("fxsave %0" : "+m"(area));
  uint32_t mxcsr_mask;
  std::memcpy(&mxcsr_mask, area + 28, sizeof mxcsr_mask);
  return mxcsr_mask != 0 && Bit(mxcsr_mask, 6) != 0 ? 1 : 0;
#else
  return 0;
#endif
}
