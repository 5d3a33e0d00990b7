/*
 * Generates four entry points that differ only in the row kernel handed to the shared row loop. A
 * failed check returns before the loop starts, so no kernel runs on a refused call.
 */
#include "colour_conversion/YUY2ToBGR24.h"

#include "colour_conversion/YUY2ToRGB.h"

#if PARVENIX_HAVE_X86_KERNELS

// Each variant checks the call, then runs its row kernel over every row.
#define PX_BGR24_VARIANT(name, row_kernel)                                                         \
  ConvertStatus name(const uint8_t* source, int32_t source_step, uint8_t* destination,             \
                     int32_t destination_step, int32_t width, int32_t height) {                    \
    const ConvertStatus status = CheckYUY2ToRGBArguments(source, destination, width, height);      \
    if (status != StatusOk) return status;                                                         \
    ForEachYUY2Row(source, source_step, destination, destination_step, width, height, row_kernel); \
    return StatusOk;                                                                               \
  }

// Keep each kernel with the variant of its own level: one built for a newer instruction set would
// fault on a CPU that lacks those instructions.
PX_BGR24_VARIANT(ConvertYUY2ToBGR24Variant1, YUY2ToBGR24Row_SSE2)
PX_BGR24_VARIANT(ConvertYUY2ToBGR24Variant2, YUY2ToBGR24Row_SSSE3)
PX_BGR24_VARIANT(ConvertYUY2ToBGR24Variant3, YUY2ToBGR24Row_SSE41)
PX_BGR24_VARIANT(ConvertYUY2ToBGR24Variant4, YUY2ToBGR24Row_AVX)

#undef PX_BGR24_VARIANT

#endif
