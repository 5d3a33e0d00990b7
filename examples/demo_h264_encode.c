/* Placeholder until this codec's part of the example lands. */
#include <stdio.h>

#include "demo.h"

int demo_h264_encode(struct demo_stream *stream) {
  (void)stream;
  printf("h264_encode: not built yet\n");
  return 0;
}
