/*
 * Chooses a processor level once, then sends each conversion through that level's table column.
 * Both entries read CpuDispatchLevel without a lock, so InitColorConvert has to finish before
 * other threads convert. Until it runs, they use column 0.
 */
#include "colour_conversion/ColorConvert.h"

#include "colour_conversion/ConversionTable.h"
#include "colour_conversion/CpuFeatures.h"
#include "colour_conversion/CpuLevel.h"

int32_t CpuDispatchLevel = 0;

ConvertStatus InitColorConvert() {
  // The choice comes back as a plain value, and its fields are stored whatever the status, so a
  // non-zero status still leaves the level and mask set.
  const ColorConvertSetup setup = ChooseColorConvertSetup(HostCpu(), HostFeatureMaskCache());
  CpuDispatchLevel = setup.level;
  SetLevelFeatureMask(setup.kept_mask);
  Level3Marker = setup.level3_marker;
  return setup.status;
}

// The entries check nothing themselves: one load of the level, one indirect
// jump into their own row.
ConvertStatus ConvertYCbCr420ToYUY2(const uint8_t* const planes[3], const int32_t steps[3],
                                    uint8_t* destination, int32_t destination_step, int32_t width,
                                    int32_t height) {
  // The level is an unchecked index, so anything that writes it must stay within 0 to 5.
  return ColorConversionTable.ycbcr420_to_yuy2[CpuDispatchLevel](planes, steps, destination,
                                                                 destination_step, width, height);
}

ConvertStatus ConvertYCbCr420ToBGR24(const uint8_t* const planes[3], const int32_t steps[3],
                                     uint8_t* destination, int32_t destination_step, int32_t width,
                                     int32_t height) {
  return ColorConversionTable.ycbcr420_to_bgr24[CpuDispatchLevel](planes, steps, destination,
                                                                  destination_step, width, height);
}
