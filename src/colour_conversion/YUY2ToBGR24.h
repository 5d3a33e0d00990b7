// Row G of the conversion table: packed YUY2 to packed BGR24, one variant for
// level 1 (level 0 runs the scalar rule), one for levels 2 and 3, one for 4
// and one for 5, all giving the bytes of ConvertYUY2ToBGR24Scalar.
//
// Each takes (source, source step, destination, destination step, width,
// height) and returns -8 for a null source or destination, -6 for a width
// below 2 or a height below 1 (nothing read or written in both cases), else
// 0 with every row converted, an odd width included. A row reads exactly its
// 2 * width source bytes and writes exactly its 3 * width destination bytes.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

#if PARVENIX_HAVE_X86_KERNELS

ConvertStatus ConvertYUY2ToBGR24Variant1(const uint8_t* source, int32_t source_step,
                                         uint8_t* destination, int32_t destination_step,
                                         int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToBGR24Variant2(const uint8_t* source, int32_t source_step,
                                         uint8_t* destination, int32_t destination_step,
                                         int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToBGR24Variant3(const uint8_t* source, int32_t source_step,
                                         uint8_t* destination, int32_t destination_step,
                                         int32_t width, int32_t height);
ConvertStatus ConvertYUY2ToBGR24Variant4(const uint8_t* source, int32_t source_step,
                                         uint8_t* destination, int32_t destination_step,
                                         int32_t width, int32_t height);

// The row kernels: `width` pixels (at least 2) of one row.
void YUY2ToBGR24Row_SSE2(const uint8_t* source, uint8_t* destination, int32_t width);
void YUY2ToBGR24Row_SSSE3(const uint8_t* source, uint8_t* destination, int32_t width);
void YUY2ToBGR24Row_SSE41(const uint8_t* source, uint8_t* destination, int32_t width);
void YUY2ToBGR24Row_AVX(const uint8_t* source, uint8_t* destination, int32_t width);

#endif

#endif
