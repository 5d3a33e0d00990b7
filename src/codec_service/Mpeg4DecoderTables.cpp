#include "codec_service/Mpeg4DecoderTables.h"

#include <xvid.h>

#include <cstdint>

int32_t Mpeg4PostprocessingFlags(int32_t level) {
  if (level == 0 || level == 1) return 0;
  if (level >= 2 && level <= 4) return XVID_DEBLOCKY;
  return XVID_DEBLOCKY | XVID_DEBLOCKUV;
}

bool Mpeg4OutputFor(int32_t pixel_format, int32_t width, int32_t height,
                    Mpeg4OutputPicture* picture) {
  if (width < 0 || height < 0) return false;
  const int64_t row = width;
  const int64_t pixels = row * height;  // below 2^62, so twice it fits as well
  constexpr int64_t kMaxBgrPixels = INT64_MAX / 3;
  switch (pixel_format) {
    case 0:
      *picture = {XVID_CSP_RGB555, 2 * row, 2 * pixels};
      return true;
    case 1:
      *picture = {XVID_CSP_BGR, 3 * row, pixels > kMaxBgrPixels ? INT64_MAX : 3 * pixels};
      return true;
    case 2:
      *picture = {XVID_CSP_YUY2, 2 * row, 2 * pixels};
      return true;
    case 4:
      // Y, then Cb, then Cr from the one start, no gap between the planes:
      // (3 x pixels) / 2, written so that it cannot overflow.
      *picture = {XVID_CSP_I420, row, pixels + pixels / 2};
      return true;
    default:
      return false;
  }
}
