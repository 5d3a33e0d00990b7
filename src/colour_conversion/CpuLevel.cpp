#include "colour_conversion/CpuLevel.h"

namespace {

struct LevelRule {
  int32_t level;
  // Every one of these bits must be set.
  uint64_t required;
  bool needs_avx_switch;
  uint64_t keep;
};

// Tested in this order; the first that applies wins. Only the named bits are
// tested, so SSE4.1 without SSE2 still gives level 4.
constexpr LevelRule kLevelRules[] = {
    {5, CpuFeatureAvx | CpuFeatureAvxUsable, true, 0x6FDF},
    {4, CpuFeatureSse41, false, 0xCDF},
    {3, CpuFeatureSsse3 | CpuFeatureMovbe, false, 0x3F},
    {2, CpuFeatureSsse3, false, 0x1F},
    {1, CpuFeatureSse2, false, 0x7},
    {0, 0, false, 0x3},
};

}  // namespace

ProcessorLevel LevelForFeatureMask(uint64_t mask, int32_t avx_allowed) {
  for (const LevelRule& rule : kLevelRules) {
    if ((mask & rule.required) != rule.required) continue;
    if (rule.needs_avx_switch && avx_allowed == 0) continue;
    return ProcessorLevel{rule.level, mask & rule.keep};
  }
  return ProcessorLevel{0, mask & 0x3};  // not reached: the last rule needs nothing
}
