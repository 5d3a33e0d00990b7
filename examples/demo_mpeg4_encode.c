/* MPEG-4 encoding: the generated clip through the encoder functions into an
 * elementary stream file, "clip.m4v", kept in memory for the decoding part. */
#define _POSIX_C_SOURCE 199309L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "clip.h"
#include "demo.h"
#include "parvenix.h"

#define MPEG4_QUALITY 85
#define MPEG4_LEVEL 6
/* With DEMO_FPS also passed as the frame rate, key frames are at most one second of video apart. */
#define MPEG4_KEY_INTERVAL DEMO_FPS
/* One frame made a key frame by the host, between the regular ones. */
#define MPEG4_FORCED_KEY 37

/* The monotonic clock has no meaningful zero, so only the difference of two readings is useful;
   setting the wall clock does not disturb it. */
static double seconds_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* Returns 0 on success, when the caller owns stream->data and must free it, or 1 on failure, when
   the stream is left all zero. Whatever the stream held before is overwritten, not freed. */
int demo_mpeg4_encode(struct demo_stream *stream) {
  const size_t picture_bytes = px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT);
  const size_t frame_room = PX_ENCODER_OUTPUT_BYTES(DEMO_WIDTH, DEMO_HEIGHT);
  uint8_t *picture = malloc(picture_bytes);
  uint8_t *frame = malloc(frame_room);
  size_t capacity = frame_room;
  uint8_t *data = malloc(capacity);
  /* NULL until opened, so the cleanup at done can tell what there is to close. */
  FILE *file = NULL;
  void *encoder = NULL;
  double encode_seconds = 0.0;
  int key_frames = 0, result = 1;

  memset(stream, 0, sizeof *stream);
  if (picture == NULL || frame == NULL || data == NULL) {
    printf("mpeg4_encode: out of memory\n");
    goto done;
  }
  encoder = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
  /* Flags of 0 make the rate argument a quality rather than a bit rate. */
  if (encoder == NULL ||
      !PX_Encoder_InitEncoder(encoder, PX_CODEC_MPEG4_ENCODER, DEMO_WIDTH, DEMO_HEIGHT,
                              PX_PIXEL_I420, MPEG4_QUALITY, MPEG4_KEY_INTERVAL, MPEG4_LEVEL, 0,
                              1, 1, DEMO_FPS, 1, "")) {
    printf("mpeg4_encode: the encoder did not open\n");
    goto done;
  }
  file = fopen("clip.m4v", "wb");
  if (file == NULL) {
    printf("mpeg4_encode: cannot write clip.m4v\n");
    goto done;
  }
  printf("mpeg4_encode: %dx%d I420, %d frames, quality %d, level %d, a key frame at least "
         "every %d frames\n",
         DEMO_WIDTH, DEMO_HEIGHT, DEMO_FRAMES, MPEG4_QUALITY, MPEG4_LEVEL, MPEG4_KEY_INTERVAL);

  for (int i = 0; i < DEMO_FRAMES; ++i) {
    int32_t length = 0;
    bool key = false;
    const bool force = i == MPEG4_FORCED_KEY;
    px_clip_frame_i420(picture, DEMO_WIDTH, DEMO_HEIGHT, i);
    /* Only the encoder call is timed; drawing the picture and writing the file stay outside. */
    const double start = seconds_now();
    /* I420 is read as one block at plane 0: Y, then Cb, then Cr. */
    const bool ok = PX_Encoder_EncodeVF(encoder, PX_CODEC_MPEG4_ENCODER, picture, NULL, NULL,
                                        frame, &length, &key, force);
    encode_seconds += seconds_now() - start;
    if (!ok || length <= 0) {
      printf("mpeg4_encode: frame %d failed\n", i);
      goto done;
    }
    /* One doubling is enough: a frame is at most frame_room bytes and capacity starts there, so
       size + length cannot exceed 2 * capacity. */
    if (stream->size + (size_t)length > capacity) {
      /* The result goes to a separate pointer because a failed realloc leaves the old block
         allocated, and done still has to free it. */
      uint8_t *grown = realloc(data, 2 * capacity);
      if (grown == NULL) {
        printf("mpeg4_encode: out of memory\n");
        goto done;
      }
      data = grown;
      capacity *= 2;
    }
    memcpy(data + stream->size, frame, (size_t)length);
    stream->size += (size_t)length;
    /* Frames lie in data back to back, so these lengths are what marks where each one begins. */
    stream->frame_size[i] = length;
    stream->frames = i + 1;
    key_frames += key;
    if (fwrite(frame, 1, (size_t)length, file) != (size_t)length) {
      printf("mpeg4_encode: cannot write clip.m4v\n");
      goto done;
    }
    printf("  frame %2d: %6d bytes%s\n", i, (int)length,
           key ? (force ? "  key frame (forced)" : "  key frame") : "");
  }
  printf("mpeg4_encode: %zu bytes in clip.m4v, %d key frames, %.1f frames per second\n",
         stream->size, key_frames,
         encode_seconds > 0.0 ? (double)DEMO_FRAMES / encode_seconds : 0.0);
  result = 0;

done:
  /* Buffered bytes may reach the disk only in fclose, so its failure also fails the run, unless an
     earlier error was already reported. */
  if (file != NULL && fclose(file) != 0 && result == 0) {
    printf("mpeg4_encode: cannot write clip.m4v\n");
    result = 1;
  }
  /* Also reached when the init failed: exit leaves a closed encoder as it is. */
  if (encoder != NULL) {
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_MPEG4_ENCODER);
    PX_DestroyObject(encoder, PX_CODEC_MPEG4_ENCODER);
  }
  if (result == 0) {
    stream->data = data;
  } else {
    free(data);
    memset(stream, 0, sizeof *stream);
  }
  free(frame);
  free(picture);
  return result;
}
