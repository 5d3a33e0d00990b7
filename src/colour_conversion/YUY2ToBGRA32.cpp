/*
 * Generates the four BGRA32 entry points from one pattern: check pointers and size, return early
 * on failure, otherwise run the chosen row kernel over the image. The alpha value takes no part in
 * the check and is handed to the row loop after the kernel.
 */
#include "colour_conversion/YUY2ToBGRA32.h"

#include "colour_conversion/YUY2ToRGB.h"

#if PARVENIX_HAVE_X86_KERNELS

// Each variant checks the call, then runs its row kernel over every row.
#define PX_BGRA32_VARIANT(name, row_kernel)                                                       \
  ConvertStatus name(const uint8_t* source, int32_t source_step, uint8_t* destination,            \
                     int32_t destination_step, int32_t width, int32_t height, uint8_t alpha) {    \
    const ConvertStatus status = CheckYUY2ToRGBArguments(source, destination, width, height);     \
    if (status != StatusOk) return status;                                                        \
    ForEachYUY2Row(source, source_step, destination, destination_step, width, height, row_kernel, \
                   alpha);                                                                        \
    return StatusOk;                                                                              \
  }

// The expansions share one body, so a change to the check or the loop call in the macro reaches
// all four variants.
PX_BGRA32_VARIANT(ConvertYUY2ToBGRA32Variant1, YUY2ToBGRA32Row_SSE2)
PX_BGRA32_VARIANT(ConvertYUY2ToBGRA32Variant2, YUY2ToBGRA32Row_SSSE3)
PX_BGRA32_VARIANT(ConvertYUY2ToBGRA32Variant3, YUY2ToBGRA32Row_SSE41)
PX_BGRA32_VARIANT(ConvertYUY2ToBGRA32Variant4, YUY2ToBGRA32Row_AVX)

#undef PX_BGRA32_VARIANT

#endif
