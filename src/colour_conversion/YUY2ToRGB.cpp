#include "colour_conversion/YUY2ToRGB.h"

namespace {

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

ConvertStatus CheckYUY2ToRGBArguments(const uint8_t* source, const uint8_t* destination,
                                      int32_t width, int32_t height) {
  if (source == nullptr || destination == nullptr) return StatusNullPointer;
  if (width < 2 || height < 1) return StatusBadSize;
  return StatusOk;
}

// The constants: round(65536 * (16 * 1.164 + 128 * 2.017)) for B,
// round(65536 * (128 * 0.392 + 128 * 0.813 - 16 * 1.164)) for G and
// round(65536 * (16 * 1.164 + 128 * 1.596)) for R. No sum leaves the 32-bit
// range for 8-bit samples.
void YCbCrToBGRScalarForm(int32_t y, int32_t cb, int32_t cr, uint8_t bgr[3]) {
  const int32_t luma = 76284 * y;
  bgr[0] = ClampByte((luma + 132186 * cb - 18140365) >> 16);
  bgr[1] = ClampByte((luma - 25690 * cb - 53281 * cr + 8887730) >> 16);
  bgr[2] = ClampByte((luma + 104595 * cr - 14608761) >> 16);
}
