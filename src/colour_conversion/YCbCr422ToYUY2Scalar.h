// The byte rule of planar 4:2:2 to packed YUY2 in plain C++: the answer every
// vector kernel must give, the conversion where there is no SSE2, and the
// parts the kernels share with it.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR422_TO_YUY2_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR422_TO_YUY2_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// The checks and bytes of row B: plane 0 luma, plane 1 the chroma of byte 1,
// plane 2 the chroma of byte 3 of each 4-byte group, every row by itself.
ConvertStatus ConvertYCbCr422ToYUY2Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                          uint8_t* destination, int32_t destination_step,
                                          int32_t width, int32_t height);

// -8 for a null plane array, destination, plane or step array, in that
// order, then -6 for a width below 2 or a height below 1, else 0.
ConvertStatus CheckYCbCr422ToYUY2Arguments(const uint8_t* const planes[3], const int32_t steps[3],
                                           const uint8_t* destination, int32_t width,
                                           int32_t height);

// Pixel pairs first_pair to end_pair - 1 of one row, byte by byte.
void ConvertYCbCr422ToYUY2Pairs(const uint8_t* luma, const uint8_t* chroma_byte1,
                                const uint8_t* chroma_byte3, uint8_t* destination,
                                int32_t first_pair, int32_t end_pair);

#endif
