/* H.264 decoding: the stream that demo_h264_encode left, decoded to I420, YUY2
 * and BGR24, each picture compared with the clip picture it was made from. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "clip.h"
#include "demo.h"
#include "parvenix.h"

/* Adding 0.5 before the truncating cast rounds to nearest, so 99.6 becomes 100. The range tests
   come first because converting an out-of-range double to uint8_t is undefined. */
static uint8_t clamp255(double v) { return (uint8_t)(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v + 0.5); }

/* The clip picture in `format`, packed as the decoder writes it: I420 as it
 * is, YUY2 by moving bytes, BGR24 by BT.601 limited range. */
static void clip_picture(uint8_t *out, uint8_t *i420, int32_t format, int index) {
  const int w = DEMO_WIDTH, h = DEMO_HEIGHT;
  const uint8_t *cb = i420 + w * h, *cr = cb + (w / 2) * (h / 2);
  /* I420 goes straight into out and leaves the i420 buffer untouched; the other formats need it as
     scratch, since cb and cr point into it. */
  px_clip_frame_i420(format == PX_PIXEL_I420 ? out : i420, w, h, index);
  if (format == PX_PIXEL_I420) return;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int luma = i420[y * w + x];
      const int u = cb[(y / 2) * (w / 2) + x / 2], v = cr[(y / 2) * (w / 2) + x / 2];
      if (format == PX_PIXEL_YUY2) {
        /* Two neighbouring pixels share four bytes, Y0 U Y1 V. In row 0, x = 5 gives pair offset 8
           and puts its luma at byte 10; x = 4 and x = 5 write the same u and v. */
        uint8_t *pair = out + (size_t)y * 2 * w + (size_t)(x / 2) * 4;
        pair[(x & 1) * 2] = (uint8_t)luma;
        pair[1] = (uint8_t)u;
        pair[3] = (uint8_t)v;
      } else {
        const double l = 1.164 * (luma - 16);
        uint8_t *bgr = out + ((size_t)y * w + (size_t)x) * 3;
        bgr[0] = clamp255(l + 2.017 * (u - 128));
        bgr[1] = clamp255(l - 0.392 * (u - 128) - 0.813 * (v - 128));
        bgr[2] = clamp255(l + 1.596 * (v - 128));
      }
    }
  }
}

/* bytes must be one picture's size in format, as it sizes both buffers and the comparison. One
   decoded picture is enough for a return of 0. */
static int decode_to(const struct demo_stream *stream, int32_t format, const char *name,
                     size_t bytes) {
  uint8_t *picture = malloc(bytes), *original = malloc(bytes);
  uint8_t *i420 = malloc(px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT));
  void *decoder = PX_CreateObject(PX_CODEC_H264_DECODER, 0);
  int pictures = 0, result = 1;
  double sum = 0.0, lowest = INFINITY;
  /* A failed allocation or open skips decoding with pictures still 0, so the FAILED line and the
     shared cleanup below handle it. */
  if (picture != NULL && original != NULL && i420 != NULL && decoder != NULL &&
      PX_Decoder_InitDecoder(decoder, PX_CODEC_H264_DECODER, DEMO_WIDTH, DEMO_HEIGHT, format)) {
    size_t at = 0;
    for (int i = 0; i < stream->frames; ++i) {
      const int32_t length = stream->frame_size[i];
      if (length > 0 &&
          PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_H264_DECODER, stream->data + at, length,
                                      picture, false, 0)) {
        /* Without B-frames the k-th picture out is the k-th picture in. */
        clip_picture(original, i420, format, pictures);
        const double psnr = px_clip_psnr(original, picture, bytes);
        /* An exact match has infinite PSNR, which would swamp the average, so it counts as 99 dB;
           lowest keeps the raw value. */
        sum += isinf(psnr) ? 99.0 : psnr;
        if (psnr < lowest) lowest = psnr;
        ++pictures;
      }
      /* Advances even when no picture came out, so the next frame starts at its own bytes. */
      at += (size_t)(length > 0 ? length : 0);
    }
    PX_Decoder_ExitDecoder(decoder, PX_CODEC_H264_DECODER);
    result = pictures > 0 ? 0 : 1;
  }
  if (pictures > 0)
    printf("h264_decode: %-5s %d of %d frames gave a picture, PSNR %.2f dB on average, "
           "%.2f dB lowest\n", name, pictures, stream->frames, sum / pictures, lowest);
  else
    printf("h264_decode: %-5s FAILED, no picture\n", name);
  PX_DestroyObject(decoder, PX_CODEC_H264_DECODER);
  free(picture);
  free(original);
  free(i420);
  return result;
}

int demo_h264_decode(const struct demo_stream *stream) {
  if (stream->data == NULL || stream->frames == 0) {
    printf("h264_decode: skipped, the H.264 encode above gave no stream to decode\n");
    return 0;
  }
  const size_t pixels = (size_t)DEMO_WIDTH * DEMO_HEIGHT;
  int failures = 0;
  /* Each call opens its own decoder and restarts the stream, so one format's failure does not stop
     the others. */
  failures += decode_to(stream, PX_PIXEL_I420, "I420", px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT));
  failures += decode_to(stream, PX_PIXEL_YUY2, "YUY2", 2 * pixels);
  failures += decode_to(stream, PX_PIXEL_BGR24, "BGR24", 3 * pixels);
  return failures ? 1 : 0;
}
