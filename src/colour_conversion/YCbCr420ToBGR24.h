// Row D of the conversion table: planar 4:2:0 to packed BGR24, one variant for
// levels 0 and 1, one for 2 and 3, one for 4 and one for 5.
//
// Each takes the entry's arguments and returns its status: -8 for a null
// plane array or destination, -6 for a width or height below 1, then -8 for a
// null plane or step array (nothing written in all three cases); otherwise it
// converts every row pair and returns 35 when the width or height is odd (the
// last column or row left as it was) or 0. Variant 1 gives the 13-bit form;
// the others give the 12-bit form when the three plane addresses, the
// destination and the four steps are all multiples of 16, else the 13-bit
// form. The last width / 2 mod 4 pairs of each row pair come from the 16-bit
// form (see YCbCr420ToBGR24Scalar.h).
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
