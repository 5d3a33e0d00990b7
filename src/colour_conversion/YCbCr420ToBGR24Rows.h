// The row-pair kernels of planar 4:2:0 to packed BGR24. Each converts `pairs`
// pixel pairs of two rows that share one chroma row: Y samples 2k and 2k + 1
// of y0 and y1 with Cb, Cr sample k make bytes 6k to 6k + 5 of d0 and d1. It
// reads exactly 2 * pairs bytes of each Y row and `pairs` of each chroma row,
// and writes exactly 6 * pairs bytes of each destination row.
//
// General kernels give the 13-bit form and accept any address; aligned ones
// give the 12-bit form and, except at AVX, need every row address to be a
// multiple of 16. Both leave the last pairs % 4 pairs to the 16-bit form.
#ifndef PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_ROWS_H
#define PARVENIX_COLOUR_CONVERSION_YCBCR420_TO_BGR24_ROWS_H

#include <cstdint>

#include "colour_conversion/YCbCr420ToBGR24Scalar.h"

using Bgr24RowPairFunction = void(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                  const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
using Bgr24RowPairKernel = Bgr24RowPairFunction*;

#if PARVENIX_HAVE_X86_KERNELS
// Levels 0 and 1: SSE2 only.
void YCbCr420ToBGR24Row_SSE2(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
// Levels 2 and 3: SSSE3 byte shuffles for the B, G, R interleave.
void YCbCr420ToBGR24Row_SSSE3(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                              const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
void YCbCr420ToBGR24AlignedRow_SSSE3(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                     const uint8_t* cr, uint8_t* d0, uint8_t* d1,
                                     int32_t pairs);
// Level 4: the same operations, compiled for SSE4.1.
void YCbCr420ToBGR24Row_SSE41(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                              const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
void YCbCr420ToBGR24AlignedRow_SSE41(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                     const uint8_t* cr, uint8_t* d0, uint8_t* d1,
                                     int32_t pairs);
// Level 5: the same operations in VEX encodings; the aligned kernel's loads
// and stores need no alignment.
void YCbCr420ToBGR24Row_AVX(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                            const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
void YCbCr420ToBGR24AlignedRow_AVX(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                   const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs);
#endif

#endif
