// The byte rule of packed YUY2 to packed BGR24 in plain C++: every complete
// pixel pair in the 13-bit form (YCbCrToBGR13, the general form of planar
// 4:2:0 to BGR24), an odd last pixel in the scalar form; the part of a row
// that every kernel leaves to plain code, and the whole conversion, which
// serves as the vector kernels' oracle and as the conversion where there is
// no SSE2.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGR24_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// Pixels first to width - 1 of one row (first even): the pairs in the 13-bit
// form, then an odd last pixel in the scalar form with its own Y, the Cb
// after it and the Cr of the pair before it (source byte 2 * width - 3).
void YUY2ToBGR24ScalarPart(const uint8_t* source, uint8_t* destination, int32_t first,
                           int32_t width);

// The whole conversion, pixel by pixel: -8 for a null source or destination,
// -6 for a width below 2 or a height below 1, else 0 with every row
// converted. Every level gives these bytes.
ConvertStatus ConvertYUY2ToBGR24Scalar(const uint8_t* source, int32_t source_step,
                                       uint8_t* destination, int32_t destination_step,
                                       int32_t width, int32_t height);

#endif
