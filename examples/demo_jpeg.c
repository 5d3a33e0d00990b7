/* JPEG decoding from memory: a frame of the clip kept as examples/data/clip.jpg. */
#include <stdio.h>
#include <stdlib.h>

#include "demo.h"
#include "parvenix.h"

/* The whole file in a new buffer; NULL when it cannot be read. */
static uint8_t *read_file(const char *path, long *size) {
  FILE *file = fopen(path, "rb");
  uint8_t *data = NULL;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
    data = malloc((size_t)*size);
    if (data != NULL && fread(data, 1, (size_t)*size, file) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(file);
  return data;
}

/* FNV-1a over the picture's bytes. */
static uint32_t checksum(const uint8_t *bytes, size_t count) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

int demo_jpeg(void) {
  const char *path = PARVENIX_EXAMPLE_DATA "/clip.jpg";
  long size = 0;
  uint8_t *jpeg = read_file(path, &size);
  if (jpeg == NULL) {
    printf("jpeg: cannot read %s\n", path);
    return 1;
  }
  int result = 1;
  int32_t width = 0, height = 0;
  /* Without an output buffer the call only reports the size. */
  if (PX_DecodeJPEG(jpeg, (int32_t)size, PX_PIXEL_BGR24, NULL, 0, &width, &height, false, 1)) {
    const size_t bytes = (size_t)width * (size_t)height * 3;
    uint8_t *bgr = malloc(bytes);
    if (bgr != NULL &&
        PX_DecodeJPEG(jpeg, (int32_t)size, PX_PIXEL_BGR24, bgr, (int32_t)bytes, &width, &height,
                      false, 1)) {
      const uint32_t accurate = checksum(bgr, bytes);
      if (PX_DecodeJPEG(jpeg, (int32_t)size, PX_PIXEL_BGR24, bgr, (int32_t)bytes, NULL, NULL,
                        false, 0)) {
        printf("jpeg: %ld bytes, %dx%d BGR24, checksum 0x%08X accurate, 0x%08X fast\n", size,
               (int)width, (int)height, (unsigned)accurate, (unsigned)checksum(bgr, bytes));
        result = 0;
      }
    }
    free(bgr);
  }
  if (result != 0) printf("jpeg: decoding %s FAILED\n", path);
  free(jpeg);
  return result;
}
