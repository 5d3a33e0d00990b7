// Row-pair kernel of levels 0 and 1: SSE2 only.
#include "colour_conversion/YCbCr420ToBGR24Rows.h"
#include "colour_conversion/YCbCr420ToBGR24Vector.h"

void YCbCr420ToBGR24Row_SSE2(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* d0, uint8_t* d1, int32_t pairs) {
  ConvertRowPair<Form13, false>(y0, y1, cb, cr, d0, d1, pairs);
}
