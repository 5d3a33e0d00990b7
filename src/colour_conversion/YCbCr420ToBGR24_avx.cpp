// Row-pair kernels of level 5: the operations of levels 2 to 4 in VEX
// encodings; the 12-bit kernel's loads and stores need no alignment.
#include "colour_conversion/YCbCr420ToBGR24Rows.h"
#include "colour_conversion/YCbCr420ToBGR24Vector.h"

void YCbCr420ToBGR24Row_AVX(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                            const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  ConvertRowPair<Form13, false>(y0, y1, cb, cr, d0, d1, pairs);
}

void YCbCr420ToBGR24AlignedRow_AVX(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                   const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  ConvertRowPair<Form12, false>(y0, y1, cb, cr, d0, d1, pairs);
}
