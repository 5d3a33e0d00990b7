// The colour conversion library as the rest of the library sees it: the
// status codes, the processor level chosen at load and the two entries.
#ifndef PARVENIX_COLOUR_CONVERSION_COLOR_CONVERT_H
#define PARVENIX_COLOUR_CONVERSION_COLOR_CONVERT_H

#include <cstdint>

using ConvertStatus = int32_t;
constexpr ConvertStatus StatusOk = 0;
constexpr ConvertStatus StatusNullPointer = -8;
constexpr ConvertStatus StatusBadSize = -6;
constexpr ConvertStatus StatusOddSize = 35;
constexpr ConvertStatus StatusNotGenuineIntel = 20;
constexpr ConvertStatus StatusCpuNotSupported = 36;

// 0 to 5; 0 until InitColorConvert has run.
extern int32_t CpuDispatchLevel;

// Chooses the processor level from the processor's features and stores it in
// CpuDispatchLevel; runs once, at load. 0, or 20 when the processor has no
// CPUID or is not "GenuineIntel", or 36 for an Intel processor without SSE2
// (level 0). The level is chosen in every case.
ConvertStatus InitColorConvert();

// Planar 4:2:0 (planes Y, the chroma for byte 3, the chroma for byte 1) to
// packed YUY2 rows of 4-byte groups: -8 for a null plane or destination, -6
// for a width or height below 2, else 0; an odd last column or row is left
// untouched. Steps may be negative; every base addresses the top row.
ConvertStatus ConvertYCbCr420ToYUY2(const uint8_t* const planes[3], const int32_t steps[3],
                                    uint8_t* destination, int32_t destination_step, int32_t width,
                                    int32_t height);

// Planar 4:2:0 (planes Y, Cb, Cr) to packed B, G, R.
ConvertStatus ConvertYCbCr420ToBGR24(const uint8_t* const planes[3], const int32_t steps[3],
                                     uint8_t* destination, int32_t destination_step, int32_t width,
                                     int32_t height);

#endif
