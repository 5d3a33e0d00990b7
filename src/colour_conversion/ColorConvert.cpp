#include "colour_conversion/ColorConvert.h"

#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

int32_t CpuDispatchLevel = 0;

ConvertStatus InitColorConvert() {
  const ColorConvertSetup setup = ChooseColorConvertSetup(HostCpu(), HostFeatureMaskCache());
  CpuDispatchLevel = setup.level;
  SetLevelFeatureMask(setup.kept_mask);
  Level3Marker = setup.level3_marker;
  return setup.status;
}

// The sanitizers' check of indirect call types needs a C++ runtime that a C
// host linking the library does not bring; the table's cells all have the
// row's exact type, so the check is left out of the two jumps.
#if defined(__clang__)
#define PX_TABLE_JUMP __attribute__((no_sanitize("function")))
#else
#define PX_TABLE_JUMP
#endif

// The entries check nothing themselves: one load of the level, one indirect
// jump into their own row.
PX_TABLE_JUMP ConvertStatus ConvertYCbCr420ToYUY2(const uint8_t* const planes[3],
                                                  const int32_t steps[3], uint8_t* destination,
                                                  int32_t destination_step, int32_t width,
                                                  int32_t height) {
  return ColorConversionTable.ycbcr420_to_yuy2[CpuDispatchLevel](planes, steps, destination,
                                                                 destination_step, width, height);
}

PX_TABLE_JUMP ConvertStatus ConvertYCbCr420ToBGR24(const uint8_t* const planes[3],
                                                   const int32_t steps[3], uint8_t* destination,
                                                   int32_t destination_step, int32_t width,
                                                   int32_t height) {
  return ColorConversionTable.ycbcr420_to_bgr24[CpuDispatchLevel](planes, steps, destination,
                                                                  destination_step, width, height);
}
