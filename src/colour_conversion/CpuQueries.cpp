/*
 * Answers questions about the processor it runs on and reads or changes the floating-point control
 * registers. The CPUID queries pass HostCpu() to the header's templates and do not consult the
 * cached feature mask. The MXCSR and x87 setters read the register, merge in the chosen bits and
 * load it back, so a change stays in force until the register is loaded again. The flag functions
 * translate x87 words to portable flags and back through one shared exception table, which keeps
 * both directions in step.
 */
#include "colour_conversion/CpuQueries.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define PX_CPU_X86 1
#else
#define PX_CPU_X86 0
#endif

namespace {

using cpu_features_detail::Bit;

// MXCSR after a reset: every exception masked, round to nearest, no flush.
constexpr uint32_t kDefaultMxcsr = 0x1F80;
#if !PX_CPU_X86
// The x87 default, the answer where there is no x87.
constexpr uint16_t kDefaultControlWord = 0x037F;
#endif

// The portable flag of each exception bit, bit 0 (invalid) to bit 5 (inexact);
// the control word's mask bits and the status word's exception bits share it.
constexpr uint32_t kExceptionFlags[6] = {FpuFlagInvalid,  FpuFlagDenormal,  FpuFlagDivideByZero,
                                         FpuFlagOverflow, FpuFlagUnderflow, FpuFlagInexact};
constexpr uint32_t kAllFlags = FpuFlagInvalid | FpuFlagDenormal | FpuFlagDivideByZero |
                               FpuFlagOverflow | FpuFlagUnderflow | FpuFlagInexact |
                               FpuRoundingMask | FpuPrecisionMask | FpuFlagInfinityControl;

// A set bit keeps the meaning of its source word: masked in a control word, occurred in a status
// word. Bits above 5 are ignored, so 0x0021 gives FpuFlagInvalid | FpuFlagInexact, which is 0x11.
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

// The extra argument selects the header's template, so this is not recursion. `record` must not be
// null: its `unused` word is read first and put back after the rest is zeroed.
void GetCpuDescription(CpuDescription* record) { GetCpuDescription(HostCpu(), record); }

int32_t HasTsc() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Tsc); }
int32_t HasMmx() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Mmx); }
int32_t HasSse() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse); }
int32_t HasSse2() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse2); }
int32_t HasSse3() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse3); }
int32_t HasSsse3() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Ssse3); }
int32_t HasSse41() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse41); }
int32_t HasSse42() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Sse42); }
int32_t HasMovbe() { return HasLeaf1Feature(HostCpu(), Leaf1Feature::Movbe); }

int32_t HasHyperThreading() { return HasHyperThreading(HostCpu()); }

uint32_t GetHighestCpuidLeaf() { return GetHighestCpuidLeaf(HostCpu()); }

uint32_t GetCoresPerPackage() { return GetCoresPerPackage(HostCpu()); }

int32_t Has64BitMode() { return Has64BitMode(HostCpu()); }

uint64_t ReadTimeStampCounter() {
#if PX_CPU_X86
  return __rdtsc();
#else
  return 0;
#endif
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

// Bits outside `mask` keep their old value: with 0x1F80 loaded, value and mask 0x8040 load 0x9FC0.
// LDMXCSR faults on a bit the processor reserves, so bit 6 may be set only where
// HasDenormalsAreZero answers 1.
uint32_t SetMxcsr(uint32_t value, uint32_t mask) {
  const uint32_t old = GetMxcsr();
  LoadMxcsr((old & ~mask) | (value & mask));
  return old;
}

void SetMxcsrRounding(uint32_t rounding) {
  const uint32_t old = GetMxcsr();
  // Only the low two bits of `rounding` count; 3 turns 0x1F80 into 0x7F80.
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
  // The read has to come before FNCLEX, which wipes the flags to be returned.
  const uint16_t word = GetFpuStatusWord();
#if PX_CPU_X86
  __asm__ volatile("fnclex");
#endif
  return word;
}

// The default 0x037F gives 0x8001F: six masked exceptions, with nearest rounding and 64-bit
// precision both coded as 0. Bit 6 has no flag and is dropped.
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
  // The inverse of kPrecision, indexed by the flag field: 0x10000 picks entry 1, which is
  // precision control 2.
  constexpr uint32_t kPrecisionControl[4] = {3, 2, 0, 1};
  word |= kPrecisionControl[(flags & FpuPrecisionMask) >> 16] << 8;
  if ((flags & FpuFlagInfinityControl) != 0) word |= 1u << 12;
  return static_cast<uint16_t>(word);
}

uint32_t FpuStatusWordToFlags(uint16_t status_word) { return ExceptionBitsToFlags(status_word); }

uint32_t SetFpuControlFlags(uint32_t value, uint32_t mask) {
  const uint32_t current = FpuControlWordToFlags(GetFpuControlWord());
  // kAllFlags drops stray bits of `value`, so the result describes just what is loaded. From
  // 0x037F, value and mask 0x300 give flags 0x8031F and load 0x0F3F.
  const uint32_t flags = ((current & ~mask) | (value & mask)) & kAllFlags;
  LoadFpuControlWord(FlagsToFpuControlWord(flags));
  return flags;
}

uint32_t GetFpuStatusFlags() { return FpuStatusWordToFlags(GetFpuStatusWord()); }

uint32_t ClearFpuStatusFlags() { return FpuStatusWordToFlags(ClearFpuStatusWord()); }

int32_t IsNanDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Infinities share the all-ones exponent with NaNs, so only a nonzero fraction tells a NaN
  // apart.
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
  // FXSAVE needs 512 bytes aligned to 16 and puts the MXCSR mask at byte 28. A mask of 0 stands
  // for the default 0xFFBF, where bit 6 is clear, so that case answers 0 as well.
  alignas(16) uint8_t area[512] = {};
  __asm__ volatile("fxsave %0" : "+m"(area));
  uint32_t mxcsr_mask;
  std::memcpy(&mxcsr_mask, area + 28, sizeof mxcsr_mask);
  return mxcsr_mask != 0 && Bit(mxcsr_mask, 6) != 0 ? 1 : 0;
#else
  return 0;
#endif
}
