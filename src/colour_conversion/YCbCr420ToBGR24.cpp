// Stub until the BGR24 kernels land.
#include "colour_conversion/YCbCr420ToBGR24.h"

#define PX_STUB_VARIANT(name)                                                          \
  ConvertStatus name(const uint8_t* const*, const int32_t*, uint8_t*, int32_t, int32_t, \
                     int32_t) {                                                        \
    return StatusNullPointer;                                                          \
  }
PX_STUB_VARIANT(ConvertYCbCr420ToBGR24Variant1)
PX_STUB_VARIANT(ConvertYCbCr420ToBGR24Variant2)
PX_STUB_VARIANT(ConvertYCbCr420ToBGR24Variant3)
PX_STUB_VARIANT(ConvertYCbCr420ToBGR24Variant4)
