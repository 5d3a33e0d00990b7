#include "colour_conversion/ConversionTable.h"

#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"
#include "colour_conversion/YUY2ToBGR24.h"
#include "colour_conversion/YUY2ToBGR24Scalar.h"
#include "colour_conversion/YUY2ToBGRA32.h"
#include "colour_conversion/YUY2ToBGRA32Scalar.h"

namespace {

// Cells of the rows whose conversions are not in the library yet.
ConvertStatus NotBuiltPlanarToPacked(const uint8_t* const*, const int32_t*, uint8_t*, int32_t,
                                     int32_t, int32_t) {
  return StatusNullPointer;
}
ConvertStatus NotBuiltPackedToPlanar(const uint8_t*, int32_t, uint8_t* const*, const int32_t*,
                                     int32_t, int32_t) {
  return StatusNullPointer;
}

}  // namespace

#define PX_EVERY_LEVEL(cell) \
  { cell, cell, cell, cell, cell, cell }

constexpr ConversionTable ColorConversionTable = {
#if PARVENIX_HAVE_X86_KERNELS
    // Level 0 means no SSE2: the scalar rule gives variant 1's bytes there.
    {ConvertYCbCr420ToYUY2Scalar, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant2,
     ConvertYCbCr420ToYUY2Variant2, ConvertYCbCr420ToYUY2Variant1, ConvertYCbCr420ToYUY2Variant3},
#else
    PX_EVERY_LEVEL(ConvertYCbCr420ToYUY2Scalar),
#endif
    PX_EVERY_LEVEL(NotBuiltPlanarToPacked),
    PX_EVERY_LEVEL(NotBuiltPackedToPlanar),
    {ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant1, ConvertYCbCr420ToBGR24Variant2,
     ConvertYCbCr420ToBGR24Variant2, ConvertYCbCr420ToBGR24Variant3,
     ConvertYCbCr420ToBGR24Variant4},
    PX_EVERY_LEVEL(NotBuiltPackedToPlanar),
#if PARVENIX_HAVE_X86_KERNELS
    // As in row A, level 0 runs the scalar rule.
    {ConvertYUY2ToBGRA32Scalar, ConvertYUY2ToBGRA32Variant1, ConvertYUY2ToBGRA32Variant2,
     ConvertYUY2ToBGRA32Variant2, ConvertYUY2ToBGRA32Variant3, ConvertYUY2ToBGRA32Variant4},
    {ConvertYUY2ToBGR24Scalar, ConvertYUY2ToBGR24Variant1, ConvertYUY2ToBGR24Variant2,
     ConvertYUY2ToBGR24Variant2, ConvertYUY2ToBGR24Variant3, ConvertYUY2ToBGR24Variant4},
#else
    PX_EVERY_LEVEL(ConvertYUY2ToBGRA32Scalar),
    PX_EVERY_LEVEL(ConvertYUY2ToBGR24Scalar),
#endif
};

#undef PX_EVERY_LEVEL
