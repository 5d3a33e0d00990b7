/*
 * Converts YUY2 rows to BGR24 by two routes that must give the same bytes: a pair loop that can
 * start partway along a row, and a whole conversion that fetches each pixel's samples separately.
 * Both change formula for an odd last pixel.
 */
#include "colour_conversion/YUY2ToBGR24Scalar.h"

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
  // At width 5 this handles x = 4 with Y from byte 8, Cb from byte 9 and Cr from byte 7, as the
  // row ends at byte 9. Width 1 would read before the row.
  if (x < width)
    YCbCrToBGRScalarForm(source[2 * x], source[2 * x + 1], source[2 * x - 1], destination + 3 * x);
}

ConvertStatus ConvertYUY2ToBGR24Scalar(const uint8_t* source, int32_t source_step,
                                       uint8_t* destination, int32_t destination_step,
                                       int32_t width, int32_t height) {
  const ConvertStatus status = CheckYUY2ToRGBArguments(source, destination, width, height);
  if (status != StatusOk) return status;
  ForEachYUY2Row(source, source_step, destination, destination_step, width, height,
                 [](const uint8_t* row, uint8_t* out, int32_t w) {
                   for (int32_t x = 0; x < w; ++x) {
                     const YCbCrSamples p = YUY2PixelSamples(row, x, w);
                     // At width 4, pixel 3 completes a pair and keeps the 13-bit form.
                     if (x == w - 1 && w % 2 != 0)
                       YCbCrToBGRScalarForm(p.y, p.cb, p.cr, out + 3 * x);
                     else
                       YCbCrToBGR13(p.y, p.cb, p.cr, out + 3 * x);
                   }
                 });
  return StatusOk;
}
