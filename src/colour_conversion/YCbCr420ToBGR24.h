// Row D of the conversion table: planar 4:2:0 to packed BGR24, one variant for
// levels 0 and 1, one for 2 and 3, one for 4 and one for 5.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

ConvertStatus ConvertYCbCr420ToBGR24Variant1(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height);
ConvertStatus ConvertYCbCr420ToBGR24Variant2(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height);
ConvertStatus ConvertYCbCr420ToBGR24Variant3(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height);
ConvertStatus ConvertYCbCr420ToBGR24Variant4(const uint8_t* const planes[3], const int32_t steps[3],
                                             uint8_t* destination, int32_t destination_step,
                                             int32_t width, int32_t height);

#endif
