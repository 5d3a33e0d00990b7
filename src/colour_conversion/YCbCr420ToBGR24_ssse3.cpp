// Row-pair kernels of levels 2 and 3: B, G, R interleaved by SSSE3 byte
// shuffles; the aligned kernel loads and stores 16-byte-aligned blocks.
#include "colour_conversion/YCbCr420ToBGR24Rows.h"
#include "colour_conversion/YCbCr420ToBGR24Vector.h"

void YCbCr420ToBGR24Row_SSSE3(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                              const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  ConvertRowPair<Form13, false>(y0, y1, cb, cr, d0, d1, pairs);
}

void YCbCr420ToBGR24AlignedRow_SSSE3(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                     const uint8_t* cr, uint8_t* d0, uint8_t* d1,
                                     int32_t pairs) {
  ConvertRowPair<Form12, true>(y0, y1, cb, cr, d0, d1, pairs);
}
