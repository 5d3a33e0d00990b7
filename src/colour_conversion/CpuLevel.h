// The choice of one of the six processor levels from the feature mask, kept
// apart from the processor itself so that any processor can be put to it.
#ifndef PARVENIX_COLOUR_CONVERSION_CPU_LEVEL_H
#define PARVENIX_COLOUR_CONVERSION_CPU_LEVEL_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"
#include "colour_conversion/CpuFeatures.h"

// Levels 0 to 5: the columns of the conversion table.
constexpr int32_t ProcessorLevelCount = 6;

struct ProcessorLevel {
  int32_t level;
  // The feature mask ANDed with the level's keep value.
  uint64_t kept_mask;
};

// The first level of the table whose bits the mask has; level 5 also needs
// `avx_allowed`.
ProcessorLevel LevelForFeatureMask(uint64_t mask, int32_t avx_allowed);

// Everything InitColorConvert decides, before it is stored.
struct ColorConvertSetup {
  ConvertStatus status;
  int32_t level;
  uint64_t kept_mask;
  int32_t level3_marker;
};

// InitColorConvert's decision on a given processor and feature-mask cache.
template <class Cpu>
ColorConvertSetup ChooseColorConvertSetup(const Cpu& cpu, FeatureMaskCache& cache) {
  ColorConvertSetup setup{StatusOk, 0, 3, 0};
  uint64_t mask = 0;
  CpuidRegisters block{0, 0, 0, 0};
  const ConvertStatus mask_status = GetCpuFeatureMask(cpu, cache, &mask, &block);
  if (mask_status != StatusOk) {
    setup.status = mask_status;
  } else {
    const ProcessorLevel chosen = LevelForFeatureMask(mask, IsFeatureEnabled(FeatureCodeAvx));
    setup.level = chosen.level;
    setup.kept_mask = chosen.kept_mask;
    if (chosen.level == 0) setup.status = StatusCpuNotSupported;
  }
  setup.level3_marker = setup.level == 3 ? 1 : 0;
  // The vendor only changes the status, never the level.
  if (cpu.HasCpuid() == 0 || IsGenuineIntel(cpu) == 0) setup.status = StatusNotGenuineIntel;
  return setup;
}

#endif
