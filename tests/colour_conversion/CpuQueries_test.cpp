// The processor and floating-point queries: on described processors where the
// answer depends on CPUID, on this processor's control words otherwise.
#include "colour_conversion/CpuQueries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "colour_conversion/FakeCpu.h"

namespace {

// Checks the CPUID, floating-point classification and control-word queries against tables of
// expected results. The CPUID tests build a FakeCpu, fill in its leaf answers and hand it to the
// query, so the result doesn't depend on the machine that runs them. The tests for x86 at the end
// call the overloads that take no processor and read or change the real registers. Those registers
// keep their value after a test returns, so the tests that change a control word save it first and
// put it back.
constexpr uint32_t kHtt = 1u << 28;
constexpr uint32_t kMmx = 1u << 23;
constexpr uint32_t kSse = 1u << 25;
constexpr uint32_t kSse2 = 1u << 26;
constexpr uint32_t kTsc = 1u << 4;
constexpr uint32_t kSse3 = 1u << 0;
constexpr uint32_t kSsse3 = 1u << 9;
constexpr uint32_t kSse41 = 1u << 19;
constexpr uint32_t kSse42 = 1u << 20;
constexpr uint32_t kMovbe = 1u << 22;
constexpr uint32_t kOsxsave = 1u << 27;
constexpr uint32_t kAvx = 1u << 28;

// Stepping 0xC, model 7, family 0xA, type 2, extended model 5, extended family 0x3F.
constexpr uint32_t kSignature = 0x03F52A7C;

// Starts from FakeCpu::Make and overwrites single leaves. The answers for leaf 4 and 0x80000001
// are stored even when the highest leaf passed in is lower, so a query that skips the range check
// finds data it should have ignored and fails the test.
FakeCpu DescribedCpu(uint32_t highest_leaf, uint32_t highest_extended_leaf,
                     uint32_t logical_processors) {
  FakeCpu cpu = FakeCpu::Make("GenuineIntel", kSignature,
                              kSse3 | kSsse3 | kSse41 | kSse42 | kMovbe | kOsxsave | kAvx,
                              kHtt | kMmx | kSse | kSse2 | kTsc);
  cpu.Set(0, 0, {highest_leaf, CpuidChars("Genu"), CpuidChars("ntel"), CpuidChars("ineI")});
  // Index 1 is leaf 1 because Make stores leaf 0 and then leaf 1, and Set replaces an existing
  // leaf in place. Changing a copy keeps the signature and feature bits.
  CpuidRegisters leaf1 = cpu.answers[1].registers;
  // Leaf 1 reports the logical processor count in EBX bits 16 to 23, so 2 becomes 0x00020000.
  leaf1.ebx = logical_processors << 16;
  cpu.Set(1, 0, leaf1);
  cpu.Set(2, 0, {0x665B5001, 0, 0, 0x007A7000});
  // Leaf 4 holds the core count minus one in EAX bits 26 to 31, so 7 stands for the 8 cores
  // expected below.
  cpu.Set(4, 0, {7u << 26, 0, 0, 0});
  cpu.Set(0x80000000u, 0, {highest_extended_leaf, 0, 0, 0});
  cpu.Set(0x80000001u, 0, {0, 0, 0, 1u << 29});
  return cpu;
}

TEST(CpuQueries, DescriptionRecordInItsOrder) {
  struct DescriptionCase {
    const char* name;
    uint32_t highest_leaf;
    uint32_t highest_extended_leaf;
    uint32_t logical_processors;
    uint32_t hyper_threading;
    uint32_t x64;
    uint32_t cores;
  };
  // Each later row changes one answer. With one logical processor the HTT bit is still set, yet
  // hyper_threading must be 0. With highest leaf 3 the core count falls back to 1, and with
  // highest extended leaf 0x80000000 x64 is 0.
  const DescriptionCase cases[] = {
      {"every leaf", 0xB, 0x80000008u, 2, 1, 1, 8},
      {"one logical processor", 0xB, 0x80000008u, 1, 0, 1, 8},
      {"no leaf 4", 3, 0x80000008u, 4, 1, 1, 1},
      {"no extended leaf 1", 0xB, 0x80000000u, 2, 1, 0, 8},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeCpu cpu = DescribedCpu(c.highest_leaf, c.highest_extended_leaf, c.logical_processors);
    CpuDescription d;
    // A marker that must survive the call: the expected array has the same value at word 8.
    d.unused = 0xDEADBEEF;
    GetCpuDescription(cpu, &d);
    const uint32_t expected[] = {0xA,
                                 0xC,
                                 0x7,
                                 2,
                                 kHtt | kMmx | kSse | kSse2 | kTsc,
                                 0x665B5001,
                                 0x007A7000,
                                 1,
                                 0xDEADBEEF,
                                 1,
                                 1,
                                 c.hyper_threading,
                                 1,
                                 c.x64,
                                 1,
                                 c.cores,
                                 1,
                                 1,
                                 0x3F,
                                 5,
                                 1,
                                 1,
                                 1};
    // Equal sizes keep the word loop inside the record, and a field added to it stops the build
    // until an expected value is added too.
    static_assert(sizeof(CpuDescription) == sizeof expected, "one word per field");
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&d);
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
      EXPECT_EQ(words[i], expected[i]) << "word " << i;
    }
  }

  // Without CPUID the record is zeroed, which the preset family of 99 makes visible, but the
  // unused word keeps its value.
  CpuDescription none;
  none.unused = 0x1234;
  none.family = 99;
  GetCpuDescription(FakeCpu::WithoutCpuid(), &none);
  EXPECT_EQ(none.family, 0u);
  EXPECT_EQ(none.cores_per_package, 0u);
  EXPECT_EQ(none.unused, 0x1234u);
}

TEST(CpuQueries, OneQueryPerLeaf1Feature) {
  struct FeatureCase {
    Leaf1Feature feature;
    uint32_t ecx;
    uint32_t edx;
  };
  const FeatureCase cases[] = {
      {Leaf1Feature::Tsc, 0, kTsc},     {Leaf1Feature::Mmx, 0, kMmx},
      {Leaf1Feature::Sse, 0, kSse},     {Leaf1Feature::Sse2, 0, kSse2},
      {Leaf1Feature::Sse3, kSse3, 0},   {Leaf1Feature::Ssse3, kSsse3, 0},
      {Leaf1Feature::Sse41, kSse41, 0}, {Leaf1Feature::Sse42, kSse42, 0},
      {Leaf1Feature::Movbe, kMovbe, 0},
  };
  // Sets one feature bit at a time and asks for all nine, so a query that reads a wrong bit or the
  // wrong register fails when its own feature is set.
  for (const FeatureCase& on : cases) {
    const FakeCpu cpu = FakeCpu::Make("GenuineIntel", kSignature, on.ecx, on.edx);
    for (const FeatureCase& asked : cases) {
      EXPECT_EQ(HasLeaf1Feature(cpu, asked.feature), asked.feature == on.feature ? 1 : 0)
          << "set " << static_cast<int>(on.feature) << " asked " << static_cast<int>(asked.feature);
    }
  }
  // FakeCpu::ReadCpuid reports a failure when the processor has no CPUID, so this also checks that
  // the instruction isn't run.
  EXPECT_EQ(HasLeaf1Feature(FakeCpu::WithoutCpuid(), Leaf1Feature::Sse2), 0);
  EXPECT_EQ(GetHighestCpuidLeaf(FakeCpu::WithoutCpuid()), 0u);
  EXPECT_EQ(GetHighestCpuidLeaf(DescribedCpu(0xB, 0x80000008u, 2)), 0xBu);
}

TEST(CpuQueries, CacheDescriptorLookup) {
  // Both 0x5B and 0x66 occur in EAX 0x665B5001. The answer is 2, not 3, because table order
  // decides and not the position in the register.
  const CacheDescriptorPair second_matches[] = {{0x2C, 1}, {0x5B, 2}, {0x66, 3}, {0, 0}};
  const CacheDescriptorPair count_byte[] = {{0x01, 9}, {0, 0}};
  // 0x17A is cut to 0x7A, which is a byte of EDX 0x007A7000.
  const CacheDescriptorPair edx_byte[] = {{0x17A, 4}, {0, 0}};
  const CacheDescriptorPair ebx_byte[] = {{0x49, 5}, {0, 0}};
  // The pair for 0x5B lies behind the terminator and must not be found. The terminator's own value
  // 7 isn't returned either, although the registers contain zero bytes.
  const CacheDescriptorPair after_end[] = {{0x10, 1}, {0, 7}, {0x5B, 2}, {0, 0}};
  struct LookupCase {
    const char* name;
    CpuidRegisters leaf2;
    const CacheDescriptorPair* table;
    int32_t value;
  };
  const LookupCase cases[] = {
      {"first pair of the table that matches", {0x665B5001, 0, 0, 0x007A7000}, second_matches, 2},
      {"the count byte is no descriptor", {0x665B5001, 0, 0, 0}, count_byte, -1},
      {"only the low byte of a descriptor word", {0x665B5001, 0, 0, 0x007A7000}, edx_byte, 4},
      {"EBX bytes count", {0x00000001, 0x00000049, 0, 0}, ebx_byte, 5},
      {"a register with bit 31 is empty", {0x00000001, 0x80000049, 0, 0}, ebx_byte, -1},
      {"EAX with bit 31 is empty", {0x805B0001, 0, 0, 0}, second_matches, -1},
      {"more than one query", {0x665B5002, 0, 0, 0x007A7000}, second_matches, -1},
      {"the table ends at descriptor 0", {0x665B5001, 0, 0, 0}, after_end, -1},
      {"no match", {0x00000001, 0, 0, 0}, second_matches, -1},
      {"no table", {0x665B5001, 0, 0, 0}, nullptr, -1},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCpu cpu = FakeCpu::Make("GenuineIntel", kSignature, 0, 0);
    cpu.Set(2, 0, c.leaf2);
    EXPECT_EQ(LookupCacheDescriptor(cpu, c.table), c.value);
  }
  EXPECT_EQ(LookupCacheDescriptor(FakeCpu::WithoutCpuid(), second_matches), -1);
}

TEST(CpuQueries, NanAndFiniteDoubles) {
  struct DoubleCase {
    double value;
    int32_t nan;
    int32_t finite;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity separates the two queries: it is neither NaN nor finite, so neither answer can be had
  // by negating the other.
  const DoubleCase cases[] = {
      {0.0, 0, 1},
      {-0.0, 0, 1},
      {1.5, 0, 1},
      {std::numeric_limits<double>::denorm_min(), 0, 1},
      {std::numeric_limits<double>::max(), 0, 1},
      {-std::numeric_limits<double>::max(), 0, 1},
      {inf, 0, 0},
      {-inf, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0},
      {-std::numeric_limits<double>::quiet_NaN(), 1, 0},
      {std::numeric_limits<double>::signaling_NaN(), 1, 0},
  };
  for (const DoubleCase& c : cases) {
    EXPECT_EQ(IsNanDouble(c.value), c.nan) << c.value;
    EXPECT_EQ(IsFiniteDouble(c.value), c.finite) << c.value;
  }
}

TEST(CpuQueries, PortableFlagsOfTheX87Words) {
  struct ControlCase {
    uint16_t control_word;
    uint32_t flags;
    uint16_t written_back;  // without the bits that have no flag
  };
  // For 0x037F, the six mask bits 0x3F give 0x8001F, while 64-bit precision and rounding to
  // nearest both add 0. Bit 6 has no flag, so 0x033F comes back. The rows from 0x0301 to 0x0320
  // keep precision at 3 so that the single mask is the whole result. In the last row the precision
  // field is 0, meaning 24-bit, hence 0x20000.
  const ControlCase cases[] = {
      {0x037F, 0x8001F, 0x033F},  // the default: all masked, 64-bit, nearest
      {0x027F, 0x9001F, 0x023F},  // 53-bit
      {0x007F, 0xA001F, 0x003F},  // 24-bit
      {0x017F, 0xB001F, 0x013F},  // the reserved precision setting
      {0x0700, 0x00100, 0x0700},  // round down, nothing masked
      {0x0B00, 0x00200, 0x0B00},  // round up
      {0x0F00, 0x00300, 0x0F00},  // toward zero
      {0x1300, 0x40000, 0x1300},  // infinity control
      {0x0301, 0x00010, 0x0301},  // invalid
      {0x0302, 0x80000, 0x0302},  // denormal
      {0x0304, 0x00008, 0x0304},  // divide by zero
      {0x0308, 0x00004, 0x0308},  // overflow
      {0x0310, 0x00002, 0x0310},  // underflow
      {0x0320, 0x00001, 0x0320},  // inexact
      {0xE0C0, 0x20000, 0x0000},  // only bits without a flag
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "control word 0x" << std::hex << c.control_word);
    EXPECT_EQ(FpuControlWordToFlags(c.control_word), c.flags);
    EXPECT_EQ(FlagsToFpuControlWord(c.flags), c.written_back);
  }
  // The six exception bits of the status word map to the same flags as the mask bits, and the bits
  // above them are ignored.
  EXPECT_EQ(FpuStatusWordToFlags(0x3F), 0x8001Fu);
  EXPECT_EQ(FpuStatusWordToFlags(0x04), FpuFlagDivideByZero);
  EXPECT_EQ(FpuStatusWordToFlags(0xFFC0), 0u);
}

#if defined(__x86_64__) || defined(__i386__)

TEST(CpuQueries, ThisProcessor) {
  CpuDescription d;
  GetCpuDescription(&d);
  EXPECT_EQ(d.sse2, static_cast<uint32_t>(HasSse2()));
  EXPECT_EQ(d.sse41, static_cast<uint32_t>(HasSse41()));
  EXPECT_EQ(d.cores_per_package, GetCoresPerPackage());
  EXPECT_EQ(HasSse2(), 1);  // every x86-64 processor has it
  EXPECT_EQ(HasTsc(), 1);
  EXPECT_GE(GetHighestCpuidLeaf(), 1u);
#if defined(__x86_64__)
  EXPECT_EQ(Has64BitMode(), 1);
  EXPECT_EQ(d.x64, 1u);
#endif
  EXPECT_NE(ReadTimeStampCounter(), 0u);
  // Every processor since the later Pentium 4 has it.
  EXPECT_EQ(HasDenormalsAreZero(), 1);
}

TEST(CpuQueries, Mxcsr) {
  // The exception flags (bits 0 to 5) are sticky and left out of the comparisons.
  constexpr uint32_t kControl = ~0x3Fu;
  const uint32_t saved = GetMxcsr();
  // SetMxcsr takes the new bits and a mask of the bits to change, and returns the value from
  // before the change. 0x6000 is the rounding field, here set to toward zero.
  EXPECT_EQ(SetMxcsr(0x6000, 0x6000) & kControl, saved & kControl);
  EXPECT_EQ(GetMxcsr() & kControl, (saved | 0x6000) & kControl);
  SetMxcsrRounding(1);
  // Mode 1 lands in bits 13 and 14 as 0x2000, replacing the 3 set above.
  EXPECT_EQ(GetMxcsr() & 0x6000, 0x2000u);
  EXPECT_EQ(ResetMxcsr() & kControl, ((saved & ~0x6000u) | 0x2000u) & kControl);
  // 0x1F80 is the power-on value: all exceptions masked, rounding to nearest, no sticky flag set.
  // That is why the whole word can be compared here.
  EXPECT_EQ(GetMxcsr(), 0x1F80u);
  // Puts the caller's rounding and masks back for later tests on this thread. The checks above are
  // EXPECT and not ASSERT, so a failure still reaches this line.
  SetMxcsr(saved, 0xFFFF);
  EXPECT_EQ(GetMxcsr() & kControl, saved & kControl);
}

TEST(CpuQueries, X87ControlAndStatus) {
  const uint16_t saved = GetFpuControlWord();
  // Returns the control word from before the change, whereas SetFpuControlFlags below returns the
  // flags after it.
  EXPECT_EQ(SetFpuControlWord(0x0C00, 0x0C00), saved);
  EXPECT_EQ(GetFpuControlWord(), saved | 0x0C00);
  UpdateFpuControlWord(saved);
  EXPECT_EQ(GetFpuControlWord(), saved);

  // Toward zero, everything else as it was.
  const uint32_t flags = SetFpuControlFlags(0x300, FpuRoundingMask);
  EXPECT_EQ(flags, (FpuControlWordToFlags(saved) & ~FpuRoundingMask) | 0x300);
  // Written as 0, the reserved bit 6 reads back as the processor keeps it.
  EXPECT_EQ(GetFpuControlWord() & ~0x40, FlagsToFpuControlWord(flags));
  UpdateFpuControlWord(saved);

  // Status flags are sticky, so one left by earlier code would let the divide-by-zero check pass
  // without the division.
  ClearFpuStatusWord();
  // Volatile operands keep the compiler from folding the division, which would leave the status
  // word untouched.
  volatile long double one = 1;
  volatile long double zero = 0;
  volatile long double quotient = one / zero;  // x87, exceptions masked: sets the flag only
  (void)quotient;
  EXPECT_NE(GetFpuStatusFlags() & FpuFlagDivideByZero, 0u);
  EXPECT_NE(GetFpuStatusWord() & 0x04, 0);
  // Returns the flags as they were before clearing, so the next two reads must find none.
  EXPECT_NE(ClearFpuStatusFlags() & FpuFlagDivideByZero, 0u);
  EXPECT_EQ(GetFpuStatusFlags(), 0u);
  EXPECT_EQ(GetFpuStatusWord() & 0x3F, 0);
}

#endif

}  // namespace
