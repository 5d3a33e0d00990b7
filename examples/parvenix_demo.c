/* Example host: encodes and decodes a generated clip and a JPEG through the
 * library's ten functions and prints what it did. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"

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
