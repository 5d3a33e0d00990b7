// The byte rule of packed YUY2 to packed BGRA32 in plain C++: the vector form
// of the matrix one pixel at a time, the scalar part of a row that every
// kernel leaves to it, and the whole conversion, which serves as the vector
// kernels' oracle and as the conversion where there is no SSE2.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGRA32_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_BGRA32_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// The vector form of one pixel (samples 0..255): what the kernels compute
// with pmulhw on inputs scaled by 128, 4096 times the factors with the
// fraction dropped, then >> 3. Writes B, G, R, alpha to bgra[0..3].
void YCbCrToBGRA32VectorForm(int32_t y, int32_t cb, int32_t cr, uint8_t alpha, uint8_t bgra[4]);

// Pixels first to width - 1 of one row (first even) in the scalar form: the
// pairs one at a time, then an odd last pixel with its own Y and the Cb after
// it, and the Cr of the pair before it (source byte 2 * width - 3), so that
// nothing past the row's 2 * width bytes is read.
void YUY2ToBGRA32ScalarPart(const uint8_t* source, uint8_t* destination, int32_t first,
                            int32_t width, uint8_t alpha);

// The whole conversion, pixel by pixel: -8 for a null source or destination,
// -6 for a width below 2 or a height below 1, else 0 with every row
// converted, the first width - width % 8 pixels of each in the vector form,
// the rest in the scalar form. Every level gives these bytes.
ConvertStatus ConvertYUY2ToBGRA32Scalar(const uint8_t* source, int32_t source_step,
                                        uint8_t* destination, int32_t destination_step,
                                        int32_t width, int32_t height, uint8_t alpha);

#endif
