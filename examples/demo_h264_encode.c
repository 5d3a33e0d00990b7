/* H.264 encoding of the generated clip: one I420 picture per call, written
 * as the Annex B byte stream "clip.h264" that common players open. */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "clip.h"
#include "demo.h"
#include "parvenix.h"

/* The monotonic clock is not set back or forward with the time of day, so differences between two
   readings are usable as durations. */
static double seconds_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* Encodes every picture of the clip into `stream`; 0 on success. */
static int encode_clip(void *encoder, uint8_t *picture, uint8_t *frame,
                       struct demo_stream *stream, double *seconds) {
  /* Starting at zero matches the empty stream that demo_h264_encode prepares: the first realloc
     gets NULL and acts as malloc. */
  size_t capacity = 0;
  const size_t luma = (size_t)DEMO_WIDTH * DEMO_HEIGHT;
  const size_t chroma = (size_t)(DEMO_WIDTH / 2) * (DEMO_HEIGHT / 2);
  *seconds = 0.0;
  for (int i = 0; i < DEMO_FRAMES; ++i) {
    int32_t length = 0;
    bool key = false;
    px_clip_frame_i420(picture, DEMO_WIDTH, DEMO_HEIGHT, i);
    /* Timing starts after the picture is drawn, so the reported speed covers the encoder call
       alone. */
    const double start = seconds_now();
    /* Y, Cb and Cr go as three planes; the output holds the largest frame. */
    if (!PX_Encoder_EncodeVF(encoder, PX_CODEC_H264_ENCODER, picture, picture + luma,
                             picture + luma + chroma, frame, &length, &key, false)) {
      printf("h264_encode: picture %d refused\n", i);
      return 1;
    }
    *seconds += seconds_now() - start;
    if (stream->size + (size_t)length > capacity) {
      /* Doubling keeps reallocations rare: a first frame of 5000 bytes reserves 10000, and the
         block grows again only when the total exceeds that. */
      capacity = 2 * (stream->size + (size_t)length);
      /* The result goes to a separate pointer because a failed realloc leaves the old block
         allocated, and stream->data must still point to it. */
      uint8_t *grown = realloc(stream->data, capacity);
      if (grown == NULL) {
        printf("h264_encode: out of memory\n");
        return 1;
      }
      stream->data = grown;
    }
    memcpy(stream->data + stream->size, frame, (size_t)length);
    stream->size += (size_t)length;
    stream->frame_size[i] = length;
    /* The count is raised only after the bytes and length are stored, so a later failure leaves a
       stream whose counted frames are complete. */
    stream->frames = i + 1;
    printf("%s%6d%s", i % 10 == 0 ? "  " : " ", (int)length, key ? "*" : " ");
    if (i % 10 == 9 || i + 1 == DEMO_FRAMES) printf("\n");
  }
  return 0;
}

int demo_h264_encode(struct demo_stream *stream) {
  const size_t picture_bytes = px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT);
  const size_t frame_bytes = PX_ENCODER_OUTPUT_BYTES(DEMO_WIDTH, DEMO_HEIGHT);
  uint8_t *picture = malloc(picture_bytes);
  uint8_t *frame = malloc(frame_bytes);
  /* The stream is emptied before anything can fail, so after an early failure demo_h264_decode
     finds NULL data and stops. */
  stream->data = NULL;
  stream->size = 0;
  stream->frames = 0;
  void *encoder = PX_CreateObject(PX_CODEC_H264_ENCODER, 0);
  int result = 1;
  double seconds = 0.0;

  if (picture == NULL || frame == NULL || encoder == NULL) {
    printf("h264_encode: out of memory\n");
  } else if (!PX_Encoder_InitEncoder(encoder, PX_CODEC_H264_ENCODER, DEMO_WIDTH, DEMO_HEIGHT,
                                     PX_PIXEL_I420, 80 /* quality */, DEMO_FPS /* key interval */,
                                     4 /* level */, 0 /* flags */, 1, 1, DEMO_FPS, 1,
                                     "--profile high")) {
    printf("h264_encode: InitEncoder failed\n");
  } else {
    printf("h264_encode: %dx%d, %d pictures, quality 80, level 4; bytes per frame (* key):\n",
           DEMO_WIDTH, DEMO_HEIGHT, DEMO_FRAMES);
    result = encode_clip(encoder, picture, frame, stream, &seconds);
    PX_Encoder_ExitEncoder(encoder, PX_CODEC_H264_ENCODER);
  }
  if (result == 0) {
    FILE *file = fopen("clip.h264", "wb");
    if (file == NULL || fwrite(stream->data, 1, stream->size, file) != stream->size) {
      printf("h264_encode: cannot write clip.h264\n");
      result = 1;
    }
    /* Buffered bytes may reach the file only at fclose, so its failure counts as a failed write. */
    if (file != NULL && fclose(file) != 0) result = 1;
  }
  if (result == 0) {
    /* The bit rate divides by the playing time, 60 / 25 = 2.4 s: 300000 bytes would give 1000
       kbit/s. */
    printf("h264_encode: %zu bytes (%.0f kbit/s at %d fps) to clip.h264, %.1f pictures per second\n",
           stream->size, stream->size * 8.0 * DEMO_FPS / DEMO_FRAMES / 1000.0, DEMO_FPS,
           seconds > 0.0 ? DEMO_FRAMES / seconds : 0.0);
  }
  /* Only the working buffers are released here; stream->data stays allocated for the caller. */
  PX_DestroyObject(encoder, PX_CODEC_H264_ENCODER);
  free(picture);
  free(frame);
  return result;
}
