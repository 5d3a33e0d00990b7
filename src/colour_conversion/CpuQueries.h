// Small processor and floating-point queries offered beside the conversions;
// no conversion depends on them. Without x86 they build and give neutral
// answers: no features, the default control words, nothing changed.
#ifndef PARVENIX_COLOUR_CONVERSION_CPU_QUERIES_H
#define PARVENIX_COLOUR_CONVERSION_CPU_QUERIES_H

#include <cstdint>

#include "colour_conversion/CpuFeatures.h"

// The processor description: 32-bit words in this order. Feature words are 0
// or 1. Without CPUID every word but `unused` is 0.
struct CpuDescription {
  uint32_t family;          // leaf 1 EAX bits 8-11
  uint32_t stepping;        // bits 0-3
  uint32_t model;           // bits 4-7
  uint32_t processor_type;  // bits 12-13
  uint32_t leaf1_edx;
  uint32_t leaf2_eax;
  uint32_t leaf2_edx;
  uint32_t mmx;
  uint32_t unused;  // never written
  uint32_t sse;
  uint32_t sse2;
  uint32_t hyper_threading;  // EDX bit 28 and more than one logical processor
  uint32_t sse3;
  uint32_t x64;  // CPUID 0x80000001 EDX bit 29
  uint32_t ssse3;
  uint32_t cores_per_package;  // leaf 4 EAX bits 26-31 plus 1, or 1
  uint32_t sse41;
  uint32_t sse42;
  uint32_t extended_family;  // leaf 1 EAX bits 20-27
  uint32_t extended_model;   // bits 16-19
  uint32_t movbe;
  uint32_t avx;
  uint32_t osxsave;
};

void GetCpuDescription(CpuDescription* record);

// Leaf-1 feature bits, answered 1 or 0.
enum class Leaf1Feature { Tsc, Mmx, Sse, Sse2, Sse3, Ssse3, Sse41, Sse42, Movbe };
int32_t HasTsc();
int32_t HasMmx();
int32_t HasSse();
int32_t HasSse2();
int32_t HasSse3();
int32_t HasSsse3();
int32_t HasSse41();
int32_t HasSse42();
int32_t HasMovbe();

int32_t HasHyperThreading();
// EAX of CPUID leaf 0; 0 without CPUID.
uint32_t GetHighestCpuidLeaf();
uint32_t GetCoresPerPackage();
int32_t Has64BitMode();
// 0 without x86.
uint64_t ReadTimeStampCounter();

// One (descriptor, value) pair of a cache-descriptor table, which ends at
// descriptor 0.
struct CacheDescriptorPair {
  uint32_t descriptor;
  int32_t value;
};
// The value of the first pair whose descriptor's low byte CPUID leaf 2
// reports; -1 when none is, when leaf 2 needs more than one query, or for a
// null table.
int32_t LookupCacheDescriptor(const CacheDescriptorPair* table);

// MXCSR.
uint32_t ResetMxcsr();  // 0x1F80; returns the old value
uint32_t GetMxcsr();
uint32_t SetMxcsr(uint32_t value, uint32_t mask);  // returns the old value
// Writes the rounding field (bits 13-14) with `rounding` (0 to 3) only when it differs.
void SetMxcsrRounding(uint32_t rounding);

// The x87 control and status words.
uint16_t GetFpuControlWord();
uint16_t SetFpuControlWord(uint16_t value, uint16_t mask);  // returns the old word
// Loads `word` only when it differs from the current control word.
void UpdateFpuControlWord(uint16_t word);
uint16_t GetFpuStatusWord();
// Returns the status word, then clears the exception flags.
uint16_t ClearFpuStatusWord();

// Portable floating-point flags.
constexpr uint32_t FpuFlagInexact = 0x01;
constexpr uint32_t FpuFlagUnderflow = 0x02;
constexpr uint32_t FpuFlagOverflow = 0x04;
constexpr uint32_t FpuFlagDivideByZero = 0x08;
constexpr uint32_t FpuFlagInvalid = 0x10;
constexpr uint32_t FpuFlagDenormal = 0x80000;
constexpr uint32_t FpuRoundingMask = 0x300;  // 0 nearest, 0x100 down, 0x200 up, 0x300 toward zero
constexpr uint32_t FpuPrecisionMask = 0x30000;  // 0 64-bit, 0x10000 53-bit, 0x20000 24-bit
constexpr uint32_t FpuFlagInfinityControl = 0x40000;

// Translations between the x87 words and the portable flags. Control-word
// bits without a flag come out 0; the reserved precision setting 1 maps to 0x30000.
uint32_t FpuControlWordToFlags(uint16_t control_word);
uint16_t FlagsToFpuControlWord(uint32_t flags);
uint32_t FpuStatusWordToFlags(uint16_t status_word);

// Replaces the flags that `mask` selects with those of `value`, writes the
// control word built from the flags alone, and returns the new flags.
uint32_t SetFpuControlFlags(uint32_t value, uint32_t mask);
uint32_t GetFpuStatusFlags();
// As GetFpuStatusFlags, then clears the exception flags.
uint32_t ClearFpuStatusFlags();

int32_t IsNanDouble(double value);
int32_t IsFiniteDouble(double value);
// 1 when FXSAVE reports an MXCSR mask with bit 6 (denormals are zero).
int32_t HasDenormalsAreZero();

// The same queries on a given processor; the forms above use HostCpu().

namespace cpu_queries_detail {
template <class Cpu>
CpuidRegisters Query(const Cpu& cpu, uint32_t leaf, uint32_t sub_leaf = 0) {
  CpuidRegisters block{0, 0, 0, 0};
  cpu.ReadCpuid(&block, leaf, sub_leaf);
  return block;
}
}  // namespace cpu_queries_detail

template <class Cpu>
int32_t HasLeaf1Feature(const Cpu& cpu, Leaf1Feature feature) {
  using cpu_features_detail::Bit;
  if (cpu.HasCpuid() == 0) return 0;
  const CpuidRegisters leaf1 = cpu_queries_detail::Query(cpu, 1);
  switch (feature) {
    case Leaf1Feature::Tsc:
      return Bit(leaf1.edx, 4);
    case Leaf1Feature::Mmx:
      return Bit(leaf1.edx, 23);
    case Leaf1Feature::Sse:
      return Bit(leaf1.edx, 25);
    case Leaf1Feature::Sse2:
      return Bit(leaf1.edx, 26);
    case Leaf1Feature::Sse3:
      return Bit(leaf1.ecx, 0);
    case Leaf1Feature::Ssse3:
      return Bit(leaf1.ecx, 9);
    case Leaf1Feature::Sse41:
      return Bit(leaf1.ecx, 19);
    case Leaf1Feature::Sse42:
      return Bit(leaf1.ecx, 20);
    case Leaf1Feature::Movbe:
      return Bit(leaf1.ecx, 22);
  }
  return 0;
}

template <class Cpu>
int32_t HasHyperThreading(const Cpu& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  const CpuidRegisters leaf1 = cpu_queries_detail::Query(cpu, 1);
  return cpu_features_detail::Bit(leaf1.edx, 28) != 0 && ((leaf1.ebx >> 16) & 0xFFu) > 1 ? 1 : 0;
}

template <class Cpu>
uint32_t GetHighestCpuidLeaf(const Cpu& cpu) {
  return cpu.HasCpuid() != 0 ? cpu_queries_detail::Query(cpu, 0).eax : 0;
}

template <class Cpu>
uint32_t GetCoresPerPackage(const Cpu& cpu) {
  if (GetHighestCpuidLeaf(cpu) < 4) return 1;
  return ((cpu_queries_detail::Query(cpu, 4, 0).eax >> 26) & 0x3Fu) + 1;
}

template <class Cpu>
int32_t Has64BitMode(const Cpu& cpu) {
  if (cpu.HasCpuid() == 0) return 0;
  if (cpu_queries_detail::Query(cpu, 0x80000000u).eax < 0x80000001u) return 0;
  return static_cast<int32_t>(
      cpu_features_detail::Bit(cpu_queries_detail::Query(cpu, 0x80000001u).edx, 29));
}

template <class Cpu>
void GetCpuDescription(const Cpu& cpu, CpuDescription* record) {
  using cpu_features_detail::Bit;
  const uint32_t unused = record->unused;
  *record = CpuDescription{};
  record->unused = unused;
  if (cpu.HasCpuid() == 0) return;
  const CpuidRegisters leaf1 = cpu_queries_detail::Query(cpu, 1);
  const CpuidRegisters leaf2 = cpu_queries_detail::Query(cpu, 2);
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
  record->hyper_threading = static_cast<uint32_t>(HasHyperThreading(cpu));
  record->sse3 = Bit(leaf1.ecx, 0);
  record->x64 = static_cast<uint32_t>(Has64BitMode(cpu));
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

template <class Cpu>
int32_t LookupCacheDescriptor(const Cpu& cpu, const CacheDescriptorPair* table) {
  if (table == nullptr || cpu.HasCpuid() == 0) return -1;
  const CpuidRegisters leaf2 = cpu_queries_detail::Query(cpu, 2);
  // The low byte of EAX is the number of queries leaf 2 needs, not a descriptor.
  if ((leaf2.eax & 0xFFu) != 1u) return -1;
  bool reported[256] = {};
  const uint32_t words[4] = {leaf2.eax, leaf2.ebx, leaf2.ecx, leaf2.edx};
  for (int r = 0; r < 4; ++r) {
    if (cpu_features_detail::Bit(words[r], 31)) continue;  // bit 31 set: no descriptors
    for (int byte = r == 0 ? 1 : 0; byte < 4; ++byte) {
      reported[(words[r] >> (8 * byte)) & 0xFFu] = true;
    }
  }
  for (const CacheDescriptorPair* pair = table; pair->descriptor != 0; ++pair) {
    if (reported[pair->descriptor & 0xFFu]) return pair->value;
  }
  return -1;
}

#endif
