#include "colour_conversion/YUY2ToBGRA32Scalar.h"

#include "colour_conversion/YUY2ToRGB.h"

namespace {

// pmulhw: the upper half of the signed 32-bit product of two signed 16-bit
// values, i.e. floor(a * c / 65536); >> on a negative int is arithmetic here.
int32_t MulHigh(int32_t a, int32_t c) { return (a * c) >> 16; }

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void ScalarPixel(int32_t y, int32_t cb, int32_t cr, uint8_t alpha, uint8_t* bgra) {
  YCbCrToBGRScalarForm(y, cb, cr, bgra);
  bgra[3] = alpha;
}

}  // namespace

// The vector sums saturate at the 16-bit limits, which no 8-bit sample
// reaches, so plain sums give the same values.
void YCbCrToBGRA32VectorForm(int32_t y, int32_t cb, int32_t cr, uint8_t alpha, uint8_t bgra[4]) {
  const int32_t luma = MulHigh((y - 16) * 128, 4767);
  const int32_t u = (cb - 128) * 128;
  const int32_t v = (cr - 128) * 128;
  bgra[0] = ClampByte((luma + MulHigh(u, 8261)) >> 3);
  bgra[1] = ClampByte((luma - MulHigh(u, 1605) - MulHigh(v, 3330)) >> 3);
  bgra[2] = ClampByte((luma + MulHigh(v, 6537)) >> 3);
  bgra[3] = alpha;
}

void YUY2ToBGRA32ScalarPart(const uint8_t* source, uint8_t* destination, int32_t first,
                            int32_t width, uint8_t alpha) {
  int32_t x = first;
  for (; x + 2 <= width; x += 2) {
    const uint8_t* pair = source + 2 * x;
    ScalarPixel(pair[0], pair[1], pair[3], alpha, destination + 4 * x);
    ScalarPixel(pair[2], pair[1], pair[3], alpha, destination + 4 * x + 4);
  }
  if (x < width)
    ScalarPixel(source[2 * x], source[2 * x + 1], source[2 * x - 1], alpha, destination + 4 * x);
}

ConvertStatus ConvertYUY2ToBGRA32Scalar(const uint8_t* source, int32_t source_step,
                                        uint8_t* destination, int32_t destination_step,
                                        int32_t width, int32_t height, uint8_t alpha) {
  const ConvertStatus status = CheckYUY2ToRGBArguments(source, destination, width, height);
  if (status != StatusOk) return status;
  ForEachYUY2Row(
      source, source_step, destination, destination_step, width, height,
      [](const uint8_t* row, uint8_t* out, int32_t w, uint8_t a) {
        for (int32_t x = 0; x < w; ++x) {
          const YCbCrSamples p = YUY2PixelSamples(row, x, w);
          if (x < w - w % 8)
            YCbCrToBGRA32VectorForm(p.y, p.cb, p.cr, a, out + 4 * x);
          else
            ScalarPixel(p.y, p.cb, p.cr, a, out + 4 * x);
        }
      },
      alpha);
  return StatusOk;
}
