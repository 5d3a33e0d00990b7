/*
 * Draws synthetic I420 pictures with integer arithmetic and measures the PSNR between two byte
 * arrays. Each picture depends only on its size and index, and no state is kept between calls. The
 * demos rely on this: the decoding side draws picture k again and compares it, instead of keeping
 * the encoder's input.
 */
#include "clip.h"

#include <math.h>

size_t px_clip_i420_bytes(int width, int height) {
  return (size_t)width * (size_t)height + 2u * (size_t)(width / 2) * (size_t)(height / 2);
}

static uint8_t clamp255(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* A small integer hash gives texture without floating point, the same on
 * every machine. */
static int texture(int x, int y) {
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (int)((h >> 24) & 15) - 8;
}

void px_clip_frame_i420(uint8_t *out, int width, int height, int index) {
  /* The centre moves 7 pixels per picture and wraps, starting 32 pixels outside the left edge. At
     width 640, index 100 gives 668 and index 101 wraps to -29. */
  const int cx = (index * 7) % (width + 64) - 32;
  const int cy = height / 2 + ((index * 3) % (height / 2 + 1)) - height / 4;
  const int radius = (width < height ? width : height) / 6 + 4;
  uint8_t *y_plane = out;
  uint8_t *u_plane = out + (size_t)width * (size_t)height;
  uint8_t *v_plane = u_plane + (size_t)(width / 2) * (size_t)(height / 2);

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int dx = x - cx, dy = y - cy;
      int v = 40 + ((x + y + 2 * index) * 160) / (width + height) + texture(x + index, y);
      /* Texture inside the disc is taken relative to its centre, so the pattern travels with the
         disc. */
      if (dx * dx + dy * dy < radius * radius) v = 200 + texture(x - cx, y - cy);
      y_plane[(size_t)y * (size_t)width + (size_t)x] = clamp255(v);
    }
  }
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      const int dx = 2 * x - cx, dy = 2 * y - cy;
      const int inside = dx * dx + dy * dy < radius * radius;
      const size_t at = (size_t)y * (size_t)(width / 2) + (size_t)x;
      u_plane[at] = clamp255(inside ? 90 : 128 + (x * 48) / (width / 2 + 1) - 24);
      v_plane[at] = clamp255(inside ? 200 : 128 + (y * 48) / (height / 2 + 1) - 24);
    }
  }
}

double px_clip_psnr(const uint8_t *original, const uint8_t *decoded, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double d = (double)original[i] - (double)decoded[i];
    sum += d * d;
  }
  if (sum == 0.0) return INFINITY;
  return 10.0 * log10(255.0 * 255.0 * (double)count / sum);
}
