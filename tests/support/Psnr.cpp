/*
 * Delegates the measurement to px_clip_psnr, passing its arguments through unchanged.
 */
#include "support/Psnr.h"

#include "clip.h"

double Psnr(const uint8_t* original, const uint8_t* decoded, size_t count) {
  return px_clip_psnr(original, decoded, count);
}
