/* Example host: encodes and decodes a generated clip and a JPEG through the
 * library's ten functions and prints what it did. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

double demo_psnr(const uint8_t *original, const uint8_t *decoded, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double d = (double)original[i] - (double)decoded[i];
    sum += d * d;
  }
  if (sum == 0.0) return INFINITY;
  return 10.0 * log10(255.0 * 255.0 * (double)count / sum);
}

int main(void) {
  struct demo_stream mpeg4 = {0}, h264 = {0};
  int failures = 0;

  failures += demo_memcopy() != 0;
  failures += demo_mpeg4_encode(&mpeg4) != 0;
  failures += demo_mpeg4_decode(&mpeg4) != 0;
  failures += demo_h264_encode(&h264) != 0;
  failures += demo_h264_decode(&h264) != 0;
  failures += demo_jpeg() != 0;

  free(mpeg4.data);
  free(h264.data);
  printf("%s\n", failures ? "parvenix_demo: FAILED" : "parvenix_demo: all done");
  return failures ? 1 : 0;
}
