// The byte rule of planar 4:2:0 to packed YUY2 in plain C++: the answer every
// vector kernel must give, the conversion where there is no SSE2, and the
// parts the kernels share with it.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_YUY2_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// The same checks and bytes as ConvertYCbCr420ToYUY2: plane 0 luma, plane 1
// the chroma of byte 3, plane 2 the chroma of byte 1 of each 4-byte group.
ConvertStatus ConvertYCbCr420ToYUY2Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                          uint8_t* destination, int32_t destination_step,
                                          int32_t width, int32_t height);

// -8 for a null array, plane or destination, then -6 for a width or height
// below 2, else 0.
ConvertStatus CheckYCbCr420ToYUY2Arguments(const uint8_t* const planes[3], const int32_t steps[3],
                                           const uint8_t* destination, int32_t width,
                                           int32_t height);

// Pixel pairs first_pair to end_pair - 1 of one row pair, byte by byte.
void ConvertYCbCr420ToYUY2Pairs(const uint8_t* luma0, const uint8_t* luma1,
                                const uint8_t* chroma_byte3, const uint8_t* chroma_byte1,
                                uint8_t* destination0, uint8_t* destination1, int32_t first_pair,
                                int32_t end_pair);

#endif
