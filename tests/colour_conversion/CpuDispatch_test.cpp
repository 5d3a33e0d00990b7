// The feature mask, its cache, the "getinfoa" request and the choice of the
// processor level, on described processors and on the one running the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"
#include "colour_conversion/FakeCpu.h"

namespace {

// Leaf 1 EDX.
constexpr uint32_t kMmx = 1u << 23;
constexpr uint32_t kSse = 1u << 25;
constexpr uint32_t kSse2 = 1u << 26;
// Leaf 1 ECX.
constexpr uint32_t kSse3 = 1u << 0;
constexpr uint32_t kPclmul = 1u << 1;
constexpr uint32_t kSsse3 = 1u << 9;
constexpr uint32_t kSse41 = 1u << 19;
constexpr uint32_t kSse42 = 1u << 20;
constexpr uint32_t kMovbe = 1u << 22;
constexpr uint32_t kAes = 1u << 25;
// Set when the operating system has enabled XGETBV. It has no bit of its own in the feature mask
// but decides, together with AVX, whether XCR0 may be read.
constexpr uint32_t kOsxsave = 1u << 27;
// Says only that the processor has AVX. Whether it is usable is a separate mask bit, 0x200, which
// also needs OSXSAVE and the saved registers in XCR0.
constexpr uint32_t kAvx = 1u << 28;
constexpr uint32_t kF16c = 1u << 29;
constexpr uint32_t kRdrand = 1u << 30;

constexpr uint32_t kFamily6 = 0x000206A7;   // a family-6 signature
// The family is in bits 8 to 11: 0xB10 shifted right by 8 gives 0xB, which is 11.
constexpr uint32_t kFamily11 = 0x00000B10;  // family field 11
constexpr uint32_t kSandyBridgeEcx =
    kSse3 | kPclmul | kSsse3 | kSse41 | kSse42 | kAes | kOsxsave | kAvx;
constexpr uint32_t kSseEdx = kMmx | kSse | kSse2;

// Restores the AVX switch that a case turned off.
class ScopedAvxSwitch {
 public:
  // The old value is saved in the initialiser, before the body overwrites the global.
  explicit ScopedAvxSwitch(int32_t value) : saved_(AvxSwitch) { AvxSwitch = value; }
  // Runs on every way out of the scope, a failed assertion included, so later tests see the switch
  // as it was.
  ~ScopedAvxSwitch() { AvxSwitch = saved_; }

 private:
  int32_t saved_;
};

// One described processor and what must come of it. The fields from vendor to avx_switch are the
// input; those from mask on are the expected results.
struct LevelCase {
  const char* name;
  const char* vendor;
  uint32_t eax;
  uint32_t ecx;
  uint32_t edx;
  // Bit 1 stands for saved XMM registers and bit 2 for YMM. AVX is usable only with both: 7
  // passes, while 3 and 5 each lack one.
  uint32_t xcr0;
  // Only bit 1 counts: the value 2 adds 0x1000 to the mask on family 11, and 1 does not.
  uint32_t family11_edx;  // EDX of CPUID leaf 0x20000001
  int32_t avx_switch;
  // Everything the processor reports, before a level is chosen. The AVX switch does not change it:
  // with the switch off it is still 0xFDF.
  uint64_t mask;
  int32_t level;
  ConvertStatus status;
  // The mask cut down to the bits that the chosen level keeps. A mask of 0xDDF at level 4 leaves
  // 0xCDF, as the AVX bit 0x100 has no use there.
  uint64_t kept;
};

// The highest level whose own bits are present wins, even if lower ones are missing: SSE4.1 alone
// gives level 4 without SSE2. The vendor check outranks the level in the status, so another vendor
// gets StatusNotGenuineIntel at level 5 and at level 0 alike, and StatusCpuNotSupported is left
// for Intel processors at level 0.
const LevelCase kLevelCases[] = {
    {"intel AVX, XMM and YMM saved", "GenuineIntel", kFamily6, kSandyBridgeEcx, kSseEdx, 7, 0, 1,
     0xFDF, 5, StatusOk, 0xFDF},
    {"intel AVX, YMM not saved", "GenuineIntel", kFamily6, kSandyBridgeEcx, kSseEdx, 3, 0, 1, 0xDDF,
     4, StatusOk, 0xCDF},
    {"intel AVX, XMM not saved", "GenuineIntel", kFamily6, kSandyBridgeEcx, kSseEdx, 5, 0, 1, 0xDDF,
     4, StatusOk, 0xCDF},
    {"other vendor, same features", "AuthenticAMD", kFamily6, kSandyBridgeEcx, kSseEdx, 7, 0, 1,
     0xFDF, 5, StatusNotGenuineIntel, 0xFDF},
    {"F16C and RDRAND kept at level 5", "GenuineIntel", kFamily6, kSandyBridgeEcx | kF16c | kRdrand,
     kSseEdx, 7, 0, 1, 0x6FDF, 5, StatusOk, 0x6FDF},
    {"F16C and RDRAND dropped at level 4", "GenuineIntel", kFamily6,
     kSandyBridgeEcx | kF16c | kRdrand, kSseEdx, 3, 0, 1, 0x6DDF, 4, StatusOk, 0xCDF},
    {"AVX switch off", "GenuineIntel", kFamily6, kSandyBridgeEcx, kSseEdx, 7, 0, 0, 0xFDF, 4,
     StatusOk, 0xCDF},
    {"AVX without OSXSAVE", "GenuineIntel", kFamily6, kAvx | kSse41, kSse2, 7, 0, 1, 0x144, 4,
     StatusOk, 0x44},
    {"AVX without the SSE bits", "GenuineIntel", kFamily6, kOsxsave | kAvx, 0, 7, 0, 1, 0x300, 5,
     StatusOk, 0x300},
    {"SSE4.1 without SSE2", "GenuineIntel", kFamily6, kSse41, 0, 0, 0, 1, 0x40, 4, StatusOk, 0x40},
    {"SSE4.2 with SSE4.1", "GenuineIntel", kFamily6, kSse3 | kSsse3 | kSse41 | kSse42, kSseEdx, 0,
     0, 1, 0xDF, 4, StatusOk, 0xDF},
    {"SSSE3 and MOVBE without SSE4.1", "GenuineIntel", kFamily6, kSse3 | kSsse3 | kMovbe, kSseEdx,
     0, 0, 1, 0x3F, 3, StatusOk, 0x3F},
    {"SSSE3 without MOVBE", "GenuineIntel", kFamily6, kSse3 | kSsse3, kSseEdx, 0, 0, 1, 0x1F, 2,
     StatusOk, 0x1F},
    {"MOVBE without SSSE3", "GenuineIntel", kFamily6, kSse3 | kMovbe, kSseEdx, 0, 0, 1, 0x2F, 1,
     StatusOk, 0x7},
    {"SSE2 only, other vendor", "AuthenticAMD", kFamily6, 0, kSseEdx, 0, 0, 1, 0x7, 1,
     StatusNotGenuineIntel, 0x7},
    {"MMX and SSE only", "GenuineIntel", kFamily6, 0, kMmx | kSse, 0, 0, 1, 0x3, 0,
     StatusCpuNotSupported, 0x3},
    {"SSE3 without SSE2", "GenuineIntel", kFamily6, kSse3, kMmx | kSse, 0, 0, 1, 0xB, 0,
     StatusCpuNotSupported, 0x3},
    {"no SSE2, other vendor", "CentaurHauls", kFamily6, 0, kMmx, 0, 0, 1, 0x1, 0,
     StatusNotGenuineIntel, 0x1},
    {"family 11 with the extension", "GenuineIntel", kFamily11, kSandyBridgeEcx, kSseEdx, 7, 2, 1,
     0x1FDF, 5, StatusOk, 0xFDF},
    {"family 11 without the extension", "GenuineIntel", kFamily11, kSandyBridgeEcx, kSseEdx, 7, 1,
     1, 0xFDF, 5, StatusOk, 0xFDF},
    {"family 6 never asks for the extension", "GenuineIntel", kFamily6, kSse41, kSseEdx, 0, 2, 1,
     0x47, 4, StatusOk, 0x47},
};

TEST(CpuLevel, ChoosesTheLevelOfEachProcessor) {
  for (const LevelCase& c : kLevelCases) {
    SCOPED_TRACE(c.name);
    ScopedAvxSwitch avx_switch(c.avx_switch);
    FakeCpu cpu = FakeCpu::Make(c.vendor, c.eax, c.ecx, c.edx, c.xcr0);
    // Set for every family, so that a family 6 processor with the extension bit shows that the
    // leaf is not consulted.
    cpu.Set(0x20000001u, 0, {0, 0, 0, c.family11_edx});
    // A new cache for each case; a shared one would answer every later case with the first mask.
    FeatureMaskCache cache;

    const ColorConvertSetup setup = ChooseColorConvertSetup(cpu, cache);
    EXPECT_EQ(setup.level, c.level);
    EXPECT_EQ(setup.status, c.status);
    EXPECT_EQ(setup.kept_mask, c.kept);
    EXPECT_EQ(setup.level3_marker, c.level == 3 ? 1 : 0);
    EXPECT_EQ(cache.computed.load(), 1);
    EXPECT_EQ(cache.mask.load(), c.mask);
    // Computed again without the cache, which must give the same value as the cached path.
    EXPECT_EQ(ComputeFeatureMask(cpu), c.mask);
    // Leaf 0x20000001 exists only on family 11; XGETBV only with OSXSAVE and AVX.
    const bool family11 = ((c.eax >> 8) & 0xF) == 11;
    // Checks the queries made as well as the result, since a mask without bit 0x1000 could also
    // come from asking and ignoring the answer.
    EXPECT_EQ(cpu.Queries(0x20000001u) > 0, family11);
    // XGETBV is an invalid instruction where OSXSAVE is off, so calling it there would crash a
    // real processor.
    if ((c.ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) {
      EXPECT_EQ(cpu.xgetbv_calls, 0);
    }
  }
}

// One CPUID bit at a time, so that two swapped bits cannot hide each other. AVX alone sets just
// its own bit although XCR0 is 7, because OSXSAVE is missing. The last row sets all the bits not
// named here and must give 0.
TEST(CpuLevel, EachMaskBitComesFromItsCpuidBit) {
  struct BitCase {
    uint32_t ecx;
    uint32_t edx;
    uint64_t mask;
  };
  const BitCase cases[] = {
      {0, kMmx, CpuFeatureMmx},
      {0, kSse, CpuFeatureSse},
      {0, kSse2, CpuFeatureSse2},
      {kSse3, 0, CpuFeatureSse3},
      {kSsse3, 0, CpuFeatureSsse3},
      {kMovbe, 0, CpuFeatureMovbe},
      {kSse41, 0, CpuFeatureSse41},
      {kSse42, 0, CpuFeatureSse42},
      {kAvx, 0, CpuFeatureAvx},
      {kAes, 0, CpuFeatureAes},
      {kPclmul, 0, CpuFeaturePclmulqdq},
      {kRdrand, 0, CpuFeatureRdrand},
      {kF16c, 0, CpuFeatureF16c},
      {kOsxsave, 0, 0},
      {0xFFFFFFFFu & ~(kOsxsave | kAvx | kSse3 | kPclmul | kSsse3 | kSse41 | kSse42 | kMovbe |
                       kAes | kF16c | kRdrand),
       0xFFFFFFFFu & ~(kMmx | kSse | kSse2), 0},
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ecx " << std::hex << c.ecx << " edx " << c.edx);
    const FakeCpu cpu = FakeCpu::Make("GenuineIntel", kFamily6, c.ecx, c.edx, 7);
    EXPECT_EQ(ComputeFeatureMask(cpu), c.mask);
  }
  // Every bit at once, on family 11, stays within bits 0 to 14.
  FakeCpu all = FakeCpu::Make("GenuineIntel", 0xFFFFFBFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The signature 0xFFFFFBFF clears bit 10 alone, which makes the family field 1011 in binary, or
  // 11, so this leaf is read too.
  all.Set(0x20000001u, 0, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  EXPECT_EQ(ComputeFeatureMask(all), 0x7FFFu);
}

// Level 5 needs both 0x100 and 0x200, level 4 needs 0x40, level 3 needs 0x30, level 2 needs 0x10
// and level 1 needs 0x4. So 0x24 falls to level 1, as 0x20 without 0x10 is not enough for level 3,
// and of it only 0x4 is kept. With AVX not allowed, 0x7FFF stops at level 4.
TEST(CpuLevel, LevelTableTestsOnlyTheNamedBits) {
  struct MaskCase {
    uint64_t mask;
    int32_t avx_allowed;
    int32_t level;
    uint64_t kept;
  };
  const MaskCase cases[] = {
      {0x7FFF, 1, 5, 0x6FDF}, {0x7FFF, 0, 4, 0xCDF}, {0x100, 1, 0, 0x0},    {0x200, 1, 0, 0x0},
      {0x300, 1, 5, 0x300},   {0x40, 1, 4, 0x40},    {0x30, 1, 3, 0x30},    {0x10, 1, 2, 0x10},
      {0x20, 1, 0, 0x0},      {0x24, 1, 1, 0x4},     {0x4, 0, 1, 0x4},      {0x3, 1, 0, 0x3},
      {0x0, 1, 0, 0x0},       {0x1000, 1, 0, 0x0},   {0x1300, 1, 5, 0x300},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << c.mask);
    const ProcessorLevel chosen = LevelForFeatureMask(c.mask, c.avx_allowed);
    EXPECT_EQ(chosen.level, c.level);
    EXPECT_EQ(chosen.kept_mask, c.kept);
  }
}

TEST(CpuLevel, ProcessorWithoutCpuid) {
  const FakeCpu cpu = FakeCpu::WithoutCpuid();
  FeatureMaskCache cache;
  const ColorConvertSetup setup = ChooseColorConvertSetup(cpu, cache);
  EXPECT_EQ(setup.level, 0);
  EXPECT_EQ(setup.status, StatusNotGenuineIntel);
  // A fixed value for level 0, not a measured one: no mask was computed, as the cache count below
  // shows.
  EXPECT_EQ(setup.kept_mask, 3u);
  EXPECT_EQ(setup.level3_marker, 0);
  EXPECT_EQ(cache.computed.load(), 0);

  // Values that a failed call must leave as they are, in the mask and in the register block.
  uint64_t mask = 0x1234;
  CpuidRegisters block{1, 2, 3, 4};
  EXPECT_EQ(GetCpuFeatureMask(cpu, cache, &mask, &block), StatusCpuNotSupported);
  EXPECT_EQ(mask, 0x1234u);
  EXPECT_EQ(block.eax, 1u);
  EXPECT_EQ(block.edx, 4u);
  // The missing CPUID is reported before the null pointer: the same null mask gives
  // StatusNullPointer on a processor that has the instruction.
  EXPECT_EQ(GetCpuFeatureMask(cpu, cache, nullptr, nullptr), StatusCpuNotSupported);
  EXPECT_EQ(DetectCpuFeatures(cpu, cache, &mask), 0);
  EXPECT_EQ(IsGenuineIntel(cpu), 0);
  EXPECT_EQ(IsAvxEnabledByOs(cpu), 0);
  // None of the calls above may have tried a leaf; on such a processor the instruction does not
  // exist.
  EXPECT_TRUE(cpu.queried.empty());
}

// Packs eight characters into a word in memory order, the form in which the request text is
// compared. The argument must have at least eight bytes; a terminator after them is not copied.
uint64_t Characters(const char* eight) {
  uint64_t word;
  std::memcpy(&word, eight, 8);
  return word;
}

// The mask argument works both ways: on entry it may hold the request text, and on return it holds
// the feature mask. With the exact text, the block's eax and ecx name the leaf and sub-leaf to
// read; with anything else the block is filled from leaf 1.
TEST(CpuFeatureMask, GetinfoaRequestNamesTheLeaf) {
  FakeCpu cpu = FakeCpu::Make("GenuineIntel", kFamily6, kSse41, kSseEdx);
  // Every register of both sub-leaves has a different value, so a mixed-up register or sub-leaf
  // shows.
  cpu.Set(7, 0, {70, 71, 72, 73});
  cpu.Set(7, 1, {170, 171, 172, 173});
  struct RequestCase {
    const char* name;
    uint64_t before;
    CpuidRegisters block;
    CpuidRegisters expected;
  };
  // The ebx and edx values passed in are noise and must have no effect. Leaf 0 returns the vendor
  // text in the order ebx, edx, ecx, which is why "ntel" stands before "ineI" in the expected
  // block.
  const RequestCase cases[] = {
      {"leaf 0",
       Characters("getinfoa"),
       {0, 9, 0, 9},
       {0xD, CpuidChars("Genu"), CpuidChars("ntel"), CpuidChars("ineI")}},
      {"leaf 7 sub-leaf 1", Characters("getinfoa"), {7, 0, 1, 0}, {170, 171, 172, 173}},
      {"leaf 7 sub-leaf 0", Characters("getinfoa"), {7, 5, 0, 5}, {70, 71, 72, 73}},
      {"other text", Characters("getinfob"), {7, 0, 1, 0}, {kFamily6, 0, kSse41, kSseEdx}},
      {"upper case", Characters("GETINFOA"), {0, 0, 0, 0}, {kFamily6, 0, kSse41, kSseEdx}},
      {"zero", 0, {0, 0, 0, 0}, {kFamily6, 0, kSse41, kSseEdx}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    FeatureMaskCache cache;
    uint64_t mask = c.before;
    CpuidRegisters block = c.block;
    EXPECT_EQ(GetCpuFeatureMask(cpu, cache, &mask, &block), StatusOk);
    // The request text is always overwritten by the mask: 0x7 for MMX, SSE and SSE2 plus 0x40 for
    // SSE4.1.
    EXPECT_EQ(mask, 0x47u);
    EXPECT_EQ(block.eax, c.expected.eax);
    EXPECT_EQ(block.ebx, c.expected.ebx);
    EXPECT_EQ(block.ecx, c.expected.ecx);
    EXPECT_EQ(block.edx, c.expected.edx);
  }
}

TEST(CpuFeatureMask, NullArguments) {
  const FakeCpu cpu = FakeCpu::Make("GenuineIntel", kFamily6, kSse41, kSseEdx);
  FeatureMaskCache cache;
  uint64_t mask = Characters("getinfoa");
  // The block is optional. Without one the request has nowhere to put its answer, and the call
  // still succeeds with the mask.
  EXPECT_EQ(GetCpuFeatureMask(cpu, cache, &mask, nullptr), StatusOk);
  EXPECT_EQ(mask, 0x47u);

  CpuidRegisters block{11, 12, 13, 14};
  // The mask pointer is required, and the block must not be touched when it is null.
  EXPECT_EQ(GetCpuFeatureMask(cpu, cache, nullptr, &block), StatusNullPointer);
  EXPECT_EQ(block.eax, 11u);
  EXPECT_EQ(block.ebx, 12u);
  EXPECT_EQ(block.ecx, 13u);
  EXPECT_EQ(block.edx, 14u);
}

TEST(CpuFeatureMask, ComputedOnceThenCached) {
  FeatureMaskCache cache;
  const FakeCpu first = FakeCpu::Make("GenuineIntel", kFamily6, kSse41, kSseEdx);
  uint64_t mask = 0;
  EXPECT_EQ(GetCpuFeatureMask(first, cache, &mask, nullptr), StatusOk);
  EXPECT_EQ(mask, 0x47u);

  // Another processor on the same cache: the first mask comes back unasked,
  // and so does the level chosen from it.
  const FakeCpu second = FakeCpu::Make("GenuineIntel", kFamily6, kSandyBridgeEcx, kSseEdx, 7);
  EXPECT_EQ(GetCpuFeatureMask(second, cache, &mask, nullptr), StatusOk);
  EXPECT_EQ(mask, 0x47u);
  // With no block to fill, a cached mask needs no CPUID query at all.
  EXPECT_EQ(second.Queries(1), 0);
  // On its own this processor would reach level 5 with 0xFDF. The cached 0x47 has SSE4.1 as its
  // highest feature, hence level 4.
  EXPECT_EQ(ChooseColorConvertSetup(second, cache).level, 4);

  uint64_t detected = 0;
  EXPECT_EQ(DetectCpuFeatures(second, cache, &detected), 1);
  EXPECT_EQ(detected, 0x47u);
}

TEST(CpuFeatureMask, FeatureEnabledAndKeptMask) {
  {
    ScopedAvxSwitch on(1);
    EXPECT_EQ(IsFeatureEnabled(FeatureCodeAvx), 1);
    EXPECT_EQ(IsFeatureEnabled(0), 1);
  }
  {
    ScopedAvxSwitch off(0);
    EXPECT_EQ(IsFeatureEnabled(FeatureCodeAvx), 0);
    // Codes other than FeatureCodeAvx do not follow the switch and count as enabled, negative ones
    // included.
    EXPECT_EQ(IsFeatureEnabled(69), 1);
    EXPECT_EQ(IsFeatureEnabled(71), 1);
    EXPECT_EQ(IsFeatureEnabled(-70), 1);
  }
  // The kept mask is global to the process, so the old value is put back at the end.
  const uint64_t saved = KeptFeatureMask;
  EXPECT_EQ(SetLevelFeatureMask(0x6FDF), StatusOk);
  EXPECT_EQ(KeptFeatureMask, 0x6FDFu);
  SetLevelFeatureMask(saved);
}

// The level this processor gets, and, when the test runs on an emulated
// processor, the level and status that its model must give.
TEST(HostProcessor, InitColorConvertChoosesTheLevelOfThisProcessor) {
  const ConvertStatus status = InitColorConvert();
  EXPECT_GE(CpuDispatchLevel, 0);
  EXPECT_LT(CpuDispatchLevel, ProcessorLevelCount);
  // Without CPUID there is no mask to derive an expectation from, so the level and status are
  // fixed and the test ends here.
  if (HasCpuid() == 0) {
    EXPECT_EQ(CpuDispatchLevel, 0);
    EXPECT_EQ(status, StatusNotGenuineIntel);
    return;
  }
  uint64_t mask = 0;
  ASSERT_EQ(GetCpuFeatureMask(&mask, nullptr), StatusOk);
  // Passes 1 for the AVX switch, so the test relies on the switch being on; ScopedAvxSwitch
  // restores it after the tests that turn it off.
  const ProcessorLevel expected = LevelForFeatureMask(mask, 1);
  EXPECT_EQ(CpuDispatchLevel, expected.level);
  EXPECT_EQ(KeptFeatureMask, expected.kept_mask);
  EXPECT_EQ(Level3Marker, expected.level == 3 ? 1 : 0);
  // The vendor decides first; the level matters to the status only on an Intel processor.
  const ConvertStatus vendor_status = IsGenuineIntel() != 0
                                          ? (expected.level == 0 ? StatusCpuNotSupported : StatusOk)
                                          : StatusNotGenuineIntel;
  EXPECT_EQ(status, vendor_status);
  // A second call reuses the cached mask and chooses the same.
  EXPECT_EQ(InitColorConvert(), status);
  EXPECT_EQ(CpuDispatchLevel, expected.level);

  // Set by whoever runs the test on a processor with a known answer. When it is unset the check is
  // skipped, and the test rests on the agreement with LevelForFeatureMask alone.
  if (const char* level = std::getenv("PARVENIX_TEST_EXPECTED_LEVEL")) {
    EXPECT_EQ(CpuDispatchLevel, std::atoi(level)) << "mask 0x" << std::hex << mask;
  }
  if (const char* expected_status = std::getenv("PARVENIX_TEST_EXPECTED_STATUS")) {
    EXPECT_EQ(status, std::atoi(expected_status));
  }
}

TEST(HostProcessor, MaskAgreesWithTheCompilersOwnDetection) {
#if defined(__x86_64__) || defined(__i386__)
  ASSERT_EQ(HasCpuid(), 1);
  uint64_t mask = 0;
  ASSERT_EQ(GetCpuFeatureMask(&mask, nullptr), StatusOk);
  // The mask uses bits 0 to 14 and nothing above them.
  EXPECT_EQ(mask & ~0x7FFFull, 0u);
  struct Named {
    uint64_t bit;
    bool present;
  };
  // Fills the data that __builtin_cpu_supports reads.
  __builtin_cpu_init();
  const Named features[] = {
      {CpuFeatureMmx, __builtin_cpu_supports("mmx") != 0},
      {CpuFeatureSse, __builtin_cpu_supports("sse") != 0},
      {CpuFeatureSse2, __builtin_cpu_supports("sse2") != 0},
      {CpuFeatureSse3, __builtin_cpu_supports("sse3") != 0},
      {CpuFeatureSsse3, __builtin_cpu_supports("ssse3") != 0},
      {CpuFeatureSse41, __builtin_cpu_supports("sse4.1") != 0},
      {CpuFeatureSse42, __builtin_cpu_supports("sse4.2") != 0},
      // The compiler counts AVX only when the operating system saves YMM.
      {CpuFeatureAvxUsable, __builtin_cpu_supports("avx") != 0},
      {CpuFeatureAes, __builtin_cpu_supports("aes") != 0},
      {CpuFeaturePclmulqdq, __builtin_cpu_supports("pclmul") != 0},
  };
  for (const Named& feature : features) {
    EXPECT_EQ((mask & feature.bit) != 0, feature.present) << "bit 0x" << std::hex << feature.bit;
  }
  // The mask bit and the direct question to the operating system are two paths to the same fact
  // and must agree.
  EXPECT_EQ((mask & CpuFeatureAvxUsable) != 0, IsAvxEnabledByOs() != 0);

  // "getinfoa" with leaf 0: the vendor, whose text decides IsGenuineIntel.
  uint64_t request = Characters("getinfoa");
  CpuidRegisters block{0, 0, 0, 0};
  ASSERT_EQ(GetCpuFeatureMask(&request, &block), StatusOk);
  // The mask replaces the request text even when the block answers another leaf.
  EXPECT_EQ(request, mask);
  // Twelve characters and a terminator, which the zero fill provides. The copies below follow the
  // vendor order ebx, edx, ecx, not the order of the fields.
  char vendor[13] = {};
  std::memcpy(vendor, &block.ebx, 4);
  std::memcpy(vendor + 4, &block.edx, 4);
  std::memcpy(vendor + 8, &block.ecx, 4);
  EXPECT_EQ(IsGenuineIntel(), std::string(vendor) == "GenuineIntel" ? 1 : 0) << vendor;
  CpuidRegisters direct{0, 0, 0, 0};
  // Reads leaf 0 without the mask function, to confirm that the request really reached the
  // processor.
  ReadCpuid(&direct, 0, 0);
  EXPECT_EQ(direct.ebx, block.ebx);
#else
  // On other architectures there is no CPUID: the mask stays at the 5 it was given, and
  // initialisation falls back to level 0.
  EXPECT_EQ(HasCpuid(), 0);
  uint64_t mask = 5;
  EXPECT_EQ(GetCpuFeatureMask(&mask, nullptr), StatusCpuNotSupported);
  EXPECT_EQ(mask, 5u);
  EXPECT_EQ(InitColorConvert(), StatusNotGenuineIntel);
  EXPECT_EQ(CpuDispatchLevel, 0);
#endif
}

}  // namespace
