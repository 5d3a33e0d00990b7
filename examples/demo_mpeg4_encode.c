/* Placeholder until this codec's part of the example lands. */
#include <stdio.h>

#include "demo.h"

int demo_mpeg4_encode(struct demo_stream *stream) {
  (void)stream;
  printf("mpeg4_encode: not built yet\n");
  return 0;
}
