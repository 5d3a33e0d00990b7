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

// Chooses the processor level once, at load.
ConvertStatus InitColorConvert();

// Planar 4:2:0 (planes Y, the chroma for byte 3, the chroma for byte 1) to
// packed YUY2 rows of 4-byte groups.
ConvertStatus ConvertYCbCr420ToYUY2(const uint8_t* const planes[3], const int32_t steps[3],
                                    uint8_t* destination, int32_t destination_step,
                                    int32_t width, int32_t height);

// Planar 4:2:0 (planes Y, Cb, Cr) to packed B, G, R.
ConvertStatus ConvertYCbCr420ToBGR24(const uint8_t* const planes[3], const int32_t steps[3],
                                     uint8_t* destination, int32_t destination_step,
                                     int32_t width, int32_t height);

#endif
