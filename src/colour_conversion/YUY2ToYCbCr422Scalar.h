// The byte rule of packed YUY2 to planar 4:2:2 in plain C++: the answer every
// vector kernel must give, the conversion where there is no SSE2, and the
// parts the kernels share with it.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR422_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_YCBCR422_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// The checks and bytes of row C: bytes 0 and 2 of each 4-byte group to plane
// 0, byte 1 to plane 1, byte 3 to plane 2, every row by itself.
ConvertStatus ConvertYUY2ToYCbCr422Scalar(const uint8_t* source, int32_t source_step,
                                          uint8_t* const planes[3], const int32_t steps[3],
                                          int32_t width, int32_t height);

// -8 for a null source, plane array, step array or plane, then -6 for a
// width below 2 or a height below 1, else 0.
ConvertStatus CheckYUY2ToYCbCr422Arguments(const uint8_t* source, uint8_t* const planes[3],
                                           const int32_t steps[3], int32_t width, int32_t height);

// Pixel pairs first_pair to end_pair - 1 of one row, byte by byte.
void SplitYuy2Pairs(const uint8_t* source, uint8_t* luma, uint8_t* byte1, uint8_t* byte3,
                    int32_t first_pair, int32_t end_pair);

#endif
