/* The example host's parts: each shows one codec through the ten functions. */
#ifndef PARVENIX_EXAMPLES_DEMO_H
#define PARVENIX_EXAMPLES_DEMO_H

#include <stddef.h>
#include <stdint.h>

#define DEMO_WIDTH 640
#define DEMO_HEIGHT 360
#define DEMO_FRAMES 60
#define DEMO_FPS 25

/* A compressed stream kept in memory: the frames one after the other. */
struct demo_stream {
  uint8_t *data;
  size_t size;
  int32_t frame_size[DEMO_FRAMES];
  int frames;
};

/* Each returns 0 on success and prints what it did. */
int demo_mpeg4_encode(struct demo_stream *stream);
int demo_mpeg4_decode(const struct demo_stream *stream);
int demo_h264_encode(struct demo_stream *stream);
int demo_h264_decode(const struct demo_stream *stream);
int demo_jpeg(void);
int demo_memcopy(void);


#endif
