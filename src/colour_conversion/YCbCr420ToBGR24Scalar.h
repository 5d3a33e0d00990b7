// The byte rules of planar 4:2:0 to packed BGR24 in plain C++: the three
// fixed-point forms of the BT.601 limited-range matrix, the row-pair kernels
// built from them, and the whole-picture reference that the vector code must
// match byte for byte.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_SCALAR_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_SCALAR_H

#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// One pixel from its Y sample and the Cb, Cr of its 2 x 2 block (all 0..255),
// written as B, G, R to bgr[0..2].
// 13-bit form: what the general vector kernel computes (pmulhw, rounding 8, >> 4).
void YCbCrToBGR13(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]);
// 12-bit form: what the aligned vector kernel computes (pmulhw, >> 3, no rounding).
void YCbCrToBGR12(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]);
// 16-bit form: 32-bit integers, rounding 32768, >> 16; the last n mod 4 pairs of a row.
void YCbCrToBGR16(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]);

// `pairs` pixel pairs of a row pair, all in the 16-bit form: the tail that
// every kernel leaves after its groups of four pairs.
void YCbCr420ToBGR24Pairs16(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                            const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);

// Row-pair kernels in plain C++, for builds and processors without the
// vector ones: the first pairs - pairs % 4 pairs in the 13-bit form (general)
// or the 12-bit form (aligned), the rest in the 16-bit form.
void YCbCr420ToBGR24Row_C(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                          const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
void YCbCr420ToBGR24AlignedRow_C(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                 const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);

// The whole conversion as the variant serving processor level `level` does it
// (levels 0 and 1: the 13-bit form; 2 to 5: the 12-bit form when the planes,
// the destination and all four steps are multiples of 16, else the 13-bit
// form; the last width / 2 mod 4 pairs of every row pair in the 16-bit form),
// with the same checks and statuses. Levels below 2 behave as level 0, above
// 5 as level 5. Written pixel by pixel, apart from the variants' code, so that
// it can serve as their oracle.
ConvertStatus ConvertYCbCr420ToBGR24Scalar(const uint8_t* const planes[3], const int32_t steps[3],
                                           uint8_t* destination, int32_t destination_step,
                                           int32_t width, int32_t height, int32_t level);

#endif
