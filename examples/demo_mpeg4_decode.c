/* Placeholder until this codec's part of the example lands. */
#include <stdio.h>

#include "demo.h"

int demo_mpeg4_decode(const struct demo_stream *stream) {
  (void)stream;
  printf("mpeg4_decode: not built yet\n");
  return 0;
}
