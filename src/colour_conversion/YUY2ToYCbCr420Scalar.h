// The byte rule of packed YUY2 to planar 4:2:0 in plain C++: the answer every
// vector kernel must give, the conversion where there is no SSE2, and the
// parts the kernels share with it.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR420_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR420_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// The checks and bytes of row E: bytes 0 and 2 of each 4-byte group of every
// row to plane 0; byte 1 and byte 3 of the upper row of each row pair to
// planes 1 and 2; the lower row's chroma unused.
ConvertStatus ConvertYUY2ToYCbCr420Scalar(const uint8_t* source, int32_t source_step,
                                          uint8_t* const planes[3], const int32_t steps[3],
                                          int32_t width, int32_t height);

// -8 for a null source, plane array, plane or step array, in that order,
// then -6 for a width or height below 2, else 0.
ConvertStatus CheckYUY2ToYCbCr420Arguments(const uint8_t* source, uint8_t* const planes[3],
                                           const int32_t steps[3], int32_t width, int32_t height);

// Pixel pairs first_pair to end_pair - 1 of one row pair, byte by byte.
void SplitYuy2RowPairPairs(const uint8_t* upper, const uint8_t* lower, uint8_t* luma_upper,
                           uint8_t* luma_lower, uint8_t* byte1, uint8_t* byte3, int32_t first_pair,
                           int32_t end_pair);

#endif
