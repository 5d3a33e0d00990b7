// The BGR24 row-pair kernels and variants under test, each with the
// instruction sets it needs, so that a run checks exactly what the processor
// it runs on can execute (also under emulated older processors).
#ifndef PARVENIX_TESTS_COLOUR_CONVERSION_YCBCR420_TO_BGR24_TEST_KERNELS_H
#define PARVENIX_TESTS_COLOUR_CONVERSION_YCBCR420_TO_BGR24_TEST_KERNELS_H

#include <cstdint>
#include <vector>

#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToBGR24Rows.h"

enum class Isa { kNone, kSse2, kSsse3, kSse41, kAvx };

inline bool ProcessorHas(Isa isa) {
#if PARVENIX_HAVE_X86_KERNELS
  __builtin_cpu_init();
  switch (isa) {
    case Isa::kNone:
      return true;
    case Isa::kSse2:
      return __builtin_cpu_supports("sse2");
    case Isa::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case Isa::kSse41:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    case Isa::kAvx:
      // Set only when the operating system also saves the YMM state.
      return __builtin_cpu_supports("avx");
  }
  return false;
#else
  (void)isa;
  return true;
#endif
}

// What the variant of a level needs.
inline Isa LevelIsa(int32_t level) {
#if PARVENIX_HAVE_X86_KERNELS
  if (level <= 1) return Isa::kSse2;
  if (level <= 3) return Isa::kSsse3;
  if (level == 4) return Isa::kSse41;
  return Isa::kAvx;
#else
  (void)level;
  return Isa::kNone;
#endif
}

inline bool ProcessorRunsLevel(int32_t level) { return ProcessorHas(LevelIsa(level)); }

using Bgr24Variant = ConvertStatus (*)(const uint8_t* const planes[3], const int32_t steps[3],
                                       uint8_t* destination, int32_t destination_step,
                                       int32_t width, int32_t height);

struct VariantCase {
  const char* name;
  Bgr24Variant convert;
  int32_t level;  // the lowest level whose table cell holds it
};

// The variants that this processor can run.
inline std::vector<VariantCase> RunnableVariants() {
  const VariantCase all[] = {
      {"Variant1", ConvertYCbCr420ToBGR24Variant1, 0},
      {"Variant2", ConvertYCbCr420ToBGR24Variant2, 2},
      {"Variant3", ConvertYCbCr420ToBGR24Variant3, 4},
      {"Variant4", ConvertYCbCr420ToBGR24Variant4, 5},
  };
  std::vector<VariantCase> runnable;
  for (const VariantCase& c : all)
    if (ProcessorRunsLevel(c.level)) runnable.push_back(c);
  return runnable;
}

struct KernelCase {
  const char* name;
  Bgr24RowPairKernel kernel;
  bool twelve_bit;     // aligned kernel: 12-bit form, else 13-bit
  bool needs_aligned;  // every row address must be a multiple of 16
  Isa isa;
};

// The row-pair kernels that this processor can run, scalar ones included.
inline std::vector<KernelCase> RunnableKernels() {
  const KernelCase all[] = {
    {"Row_C", YCbCr420ToBGR24Row_C, false, false, Isa::kNone},
    {"AlignedRow_C", YCbCr420ToBGR24AlignedRow_C, true, false, Isa::kNone},
#if PARVENIX_HAVE_X86_KERNELS
    {"Row_SSE2", YCbCr420ToBGR24Row_SSE2, false, false, Isa::kSse2},
    {"Row_SSSE3", YCbCr420ToBGR24Row_SSSE3, false, false, Isa::kSsse3},
    {"AlignedRow_SSSE3", YCbCr420ToBGR24AlignedRow_SSSE3, true, true, Isa::kSsse3},
    {"Row_SSE41", YCbCr420ToBGR24Row_SSE41, false, false, Isa::kSse41},
    {"AlignedRow_SSE41", YCbCr420ToBGR24AlignedRow_SSE41, true, true, Isa::kSse41},
    {"Row_AVX", YCbCr420ToBGR24Row_AVX, false, false, Isa::kAvx},
    {"AlignedRow_AVX", YCbCr420ToBGR24AlignedRow_AVX, true, false, Isa::kAvx},
#endif
  };
  std::vector<KernelCase> runnable;
  for (const KernelCase& c : all)
    if (ProcessorHas(c.isa)) runnable.push_back(c);
  return runnable;
}

#endif
