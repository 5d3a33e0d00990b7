#include "colour_conversion/YUY2ToBGR24Scalar.h"

#include <cstddef>

#include "colour_conversion/YCbCr420ToBGR24Scalar.h"
#include "colour_conversion/YUY2ToRGB.h"

void YUY2ToBGR24ScalarPart(const uint8_t* source, uint8_t* destination, int32_t first,
                           int32_t width) {
  int32_t x = first;
  for (; x + 2 <= width; x += 2) {
    const uint8_t* pair = source + 2 * x;
    YCbCrToBGR13(pair[0], pair[1], pair[3], destination + 3 * x);
    YCbCrToBGR13(pair[2], pair[1], pair[3], destination + 3 * x + 3);
  }
  if (x < width)
    YCbCrToBGRScalarForm(source[2 * x], source[2 * x + 1], source[2 * x - 1], destination + 3 * x);
}

ConvertStatus ConvertYUY2ToBGR24Scalar(const uint8_t* source, int32_t source_step,
                                       uint8_t* destination, int32_t destination_step,
                                       int32_t width, int32_t height) {
  const ConvertStatus status = CheckYUY2ToRGBArguments(source, destination, width, height);
  if (status != StatusOk) return status;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* row = source + static_cast<ptrdiff_t>(r) * source_step;
    uint8_t* out = destination + static_cast<ptrdiff_t>(r) * destination_step;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t y = row[2 * x];
      const int32_t cb = row[4 * (x / 2) + 1];
      if (x == width - 1 && width % 2 != 0) {
        // No Cr of its own: the pair before's, the byte just before its Y.
        YCbCrToBGRScalarForm(y, cb, row[2 * x - 1], out + 3 * x);
      } else {
        YCbCrToBGR13(y, cb, row[4 * (x / 2) + 3], out + 3 * x);
      }
    }
  }
  return StatusOk;
}
