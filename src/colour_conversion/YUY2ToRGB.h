// What the two packed YUY2 to RGB rows (BGRA32 and BGR24) share: their
// argument checks, the row walk, and the scalar form of the BT.601
// limited-range matrix that gives their last pixels.
#ifndef PARVENIX_COLOUR_CONVERSION_YUY2_TO_RGB_H
#define PARVENIX_COLOUR_CONVERSION_YUY2_TO_RGB_H

#include <cstddef>
#include <cstdint>

#include "colour_conversion/ColorConvert.h"

// -8 for a null source or destination, then -6 for a width below 2 or a
// height below 1, else 0.
ConvertStatus CheckYUY2ToRGBArguments(const uint8_t* source, const uint8_t* destination,
                                      int32_t width, int32_t height);

// The scalar form: 65536 times the factors 1.164, 2.017, 0.392, 0.813 and
// 1.596, rounded, applied to the stored samples, the offsets of 16 and 128
// folded into one constant per colour, then >> 16 with no rounding term and
// clamped to 0..255. Writes B, G, R to bgr[0..2].
void YCbCrToBGRScalarForm(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]);

// The samples of pixel x of a row of `width` pixels: its Y and its pair's
// Cb and Cr. An odd last pixel has no Cr of its own and takes the pair
// before's, the byte just before its Y, so nothing past the row is read.
struct YCbCrSamples {
  int32_t y, cb, cr;
};
inline YCbCrSamples YUY2PixelSamples(const uint8_t* row, int32_t x, int32_t width) {
  const bool odd_last = x == width - 1 && width % 2 != 0;
  return {row[2 * x], row[4 * (x / 2) + 1], odd_last ? row[2 * x - 1] : row[4 * (x / 2) + 3]};
}

// Calls row(source row, destination row, width, extra...) for every row, top
// first. Row offsets are taken at pointer width: y times a step can pass the
// 32-bit range on a large picture.
template <class Row, class... Extra>
inline void ForEachYUY2Row(const uint8_t* source, int32_t source_step, uint8_t* destination,
                           int32_t destination_step, int32_t width, int32_t height, Row row,
                           Extra... extra) {
  for (int32_t y = 0; y < height; ++y) {
    row(source + static_cast<ptrdiff_t>(y) * source_step,
        destination + static_cast<ptrdiff_t>(y) * destination_step, width, extra...);
  }
}

#endif
