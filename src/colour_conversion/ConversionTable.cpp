/*
 * Fills the constant table that leads from an operation and a processor level to a function. Only
 * the two rows that read planar 4:2:0 hold real conversions; the other five hold stubs that touch
 * no memory and return an error, so calling one fails cleanly instead of jumping through a null
 * pointer.
 */
#include "colour_conversion/ConversionTable.h"

#include "colour_conversion/YCbCr420ToBGR24.h"
#include "colour_conversion/YCbCr420ToYUY2.h"
#include "colour_conversion/YCbCr420ToYUY2Scalar.h"

namespace {

// Cells of the rows whose conversions are not in the library yet.
ConvertStatus NotBuiltPlanarToPacked(const uint8_t* const*, const int32_t*, uint8_t*, int32_t,
                                     int32_t, int32_t) {
  // The same status as for a null plane, so a caller cannot tell the two cases apart by it.
  return StatusNullPointer;
}
ConvertStatus NotBuiltPackedToPlanar(const uint8_t*, int32_t, uint8_t* const*, const int32_t*,
                                     int32_t, int32_t) {
  return StatusNullPointer;
}
ConvertStatus NotBuiltPackedToPacked(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t) {
  return StatusNullPointer;
}
ConvertStatus NotBuiltPackedToPackedAlpha(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t,
                                          int32_t, uint8_t) {
  return StatusNullPointer;
}

}  // namespace

// Has to list as many cells as there are levels: with fewer, the remaining columns would silently
// become null pointers.
#define PX_EVERY_LEVEL(cell) \
  { cell, cell, cell, cell, cell, cell }

// Initialisers are matched by position, so the rows must keep the order of the struct's fields.
// Variant numbers are not level numbers: level 4 uses variant 1 for YUY2 but variant 3 for BGR24.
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
    PX_EVERY_LEVEL(NotBuiltPackedToPackedAlpha),
    PX_EVERY_LEVEL(NotBuiltPackedToPacked),
};

#undef PX_EVERY_LEVEL
