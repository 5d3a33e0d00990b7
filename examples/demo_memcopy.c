/* The checked fast copy, on one picture's worth of bytes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "clip.h"
#include "demo.h"
#include "parvenix.h"

int demo_memcopy(void) {
  const size_t bytes = px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT);
  uint8_t *source = malloc(bytes), *copy = malloc(bytes);
  int result = 1;
  if (source != NULL && copy != NULL) {
    px_clip_frame_i420(source, DEMO_WIDTH, DEMO_HEIGHT, 0);
    const void *returned = PX_MemCopy(copy, source, (int32_t)bytes);
    /* Success needs both the destination pointer as return value, as with memcpy, and equal bytes.
       If an allocation fails, this is skipped and result keeps its initial 1. */
    result = returned == copy && memcmp(copy, source, bytes) == 0 ? 0 : 1;
    printf("memcopy: %zu bytes copied, %s\n", bytes, result == 0 ? "equal" : "DIFFERENT");
  }
  free(source);
  free(copy);
  return result;
}
