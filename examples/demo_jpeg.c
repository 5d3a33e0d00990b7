/* Placeholder until the JPEG part of the example lands. */
#include <stdio.h>

#include "demo.h"

int demo_jpeg(void) {
  printf("jpeg: not built yet\n");
  return 0;
}
