/*
 * Builds four entry points from one macro, each returning the checker's status on a bad call
 * before any plane is written, else passing pointers and steps unchanged to a row-pair kernel.
 * Clearing the low bit of both sizes meets the kernels' even-size precondition: 7 by 5 becomes 6
 * by 4. The check has already refused sizes below 2, so neither rounds to 0.
 */
#include "colour_conversion/YUY2ToYCbCr420.h"

#include "colour_conversion/YUY2ToYCbCr420Scalar.h"

#if PARVENIX_HAVE_X86_KERNELS

// Each variant checks the call, then hands the even part to its kernel.
#define PX_YUY2_420_VARIANT(name, kernel)                                                  \
  ConvertStatus name(const uint8_t* source, int32_t source_step, uint8_t* const planes[3], \
                     const int32_t steps[3], int32_t width, int32_t height) {              \
    const ConvertStatus status =                                                           \
        CheckYUY2ToYCbCr420Arguments(source, planes, steps, width, height);                \
    if (status != StatusOk) return status;                                                 \
    kernel(source, source_step, planes, steps, width & ~1, height & ~1);                   \
    return StatusOk;                                                                       \
  }

// The first three expand to identical bodies, so a change to the SSE2 kernel reaches all of them.
PX_YUY2_420_VARIANT(ConvertYUY2ToYCbCr420Variant1, YUY2ToYCbCr420_SSE2)
PX_YUY2_420_VARIANT(ConvertYUY2ToYCbCr420Variant2, YUY2ToYCbCr420_SSE2)
PX_YUY2_420_VARIANT(ConvertYUY2ToYCbCr420Variant3, YUY2ToYCbCr420_SSE2)
PX_YUY2_420_VARIANT(ConvertYUY2ToYCbCr420Variant4, YUY2ToYCbCr420_AVX)

#undef PX_YUY2_420_VARIANT

#endif
