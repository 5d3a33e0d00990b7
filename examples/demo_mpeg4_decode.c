/* MPEG-4 decoding: the stream that demo_mpeg4_encode made, one frame per
 * call, in each of the four output formats, with the PSNR of every round
 * trip against the clip it was made from. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "clip.h"
#include "demo.h"
#include "parvenix.h"

struct format_info {
  int32_t format;
  const char *name;
  size_t bytes; /* one picture of DEMO_WIDTH x DEMO_HEIGHT */
};

static uint8_t clamp255(double v) { return (uint8_t)(v < 0.0 ? 0 : v > 255.0 ? 255 : lround(v)); }

/* BT.601 limited range: how a YCbCr picture is shown as B, G, R. */
static void ycbcr_to_bgr(int y, int cb, int cr, uint8_t *bgr) {
  const double c = 1.164 * (y - 16), d = cb - 128, e = cr - 128;
  bgr[0] = clamp255(c + 2.018 * d);
  bgr[1] = clamp255(c - 0.391 * d - 0.813 * e);
  bgr[2] = clamp255(c + 1.596 * e);
}

/* The clip's I420 picture as the decoder shows it in `format`; RGB 5-5-5 is
 * compared as the B, G, R it stands for. */
static void expected_picture(const uint8_t *i420, int32_t format, uint8_t *out) {
  const int w = DEMO_WIDTH, h = DEMO_HEIGHT;
  const uint8_t *cb = i420 + w * h, *cr = cb + (w / 2) * (h / 2);
  if (format == PX_PIXEL_I420) {
    memcpy(out, i420, px_clip_i420_bytes(w, h));
    return;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int luma = i420[y * w + x];
      const int u = cb[(y / 2) * (w / 2) + x / 2], v = cr[(y / 2) * (w / 2) + x / 2];
      if (format == PX_PIXEL_YUY2) {
        uint8_t *pair = out + (y * w + (x & ~1)) * 2;
        pair[(x & 1) * 2] = (uint8_t)luma;
        pair[1] = (uint8_t)u;
        pair[3] = (uint8_t)v;
      } else {
        ycbcr_to_bgr(luma, u, v, out + (y * w + x) * 3);
      }
    }
  }
}

/* RGB 5-5-5 words (blue in the low bits) widened to B, G, R bytes. */
static void rgb555_to_bgr(const uint8_t *words, uint8_t *bgr) {
  for (int i = 0; i < DEMO_WIDTH * DEMO_HEIGHT; ++i) {
    const int word = words[2 * i] | words[2 * i + 1] << 8;
    for (int c = 0; c < 3; ++c) {
      const int five = (word >> (5 * c)) & 31;
      bgr[3 * i + c] = (uint8_t)(five << 3 | five >> 2);
    }
  }
}

/* Decodes every frame in one format; returns the number of failed frames,
 * or -1 when the decoder does not open. */
static int decode_in_format(const struct demo_stream *stream, const struct format_info *info,
                            double *lowest, double *mean) {
  void *decoder = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
  if (decoder == NULL) return -1;
  if (!PX_Decoder_InitDecoder(decoder, PX_CODEC_MPEG4_DECODER, DEMO_WIDTH, DEMO_HEIGHT,
                              info->format)) {
    PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
    return -1;
  }
  const size_t compared = info->format == PX_PIXEL_RGB555 ? (size_t)DEMO_WIDTH * DEMO_HEIGHT * 3
                                                          : info->bytes;
  uint8_t *picture = malloc(info->bytes);
  uint8_t *shown = malloc(compared);
  uint8_t *expected = malloc(compared);
  uint8_t *clip = malloc(px_clip_i420_bytes(DEMO_WIDTH, DEMO_HEIGHT));
  int failed = 0;
  double sum = 0.0;
  *lowest = INFINITY;
  const uint8_t *frame = stream->data;
  for (int i = 0; i < stream->frames && picture && shown && expected && clip; ++i) {
    const int32_t length = stream->frame_size[i];
    if (PX_Decoder_DecodeVideoFrame(decoder, PX_CODEC_MPEG4_DECODER, frame, length, picture,
                                    false, 0)) {
      px_clip_frame_i420(clip, DEMO_WIDTH, DEMO_HEIGHT, i);
      expected_picture(clip, info->format, expected);
      if (info->format == PX_PIXEL_RGB555)
        rgb555_to_bgr(picture, shown);
      else
        memcpy(shown, picture, info->bytes);
      const double psnr = px_clip_psnr(expected, shown, compared);
      sum += psnr;
      if (psnr < *lowest) *lowest = psnr;
    } else {
      ++failed;
    }
    frame += length;
  }
  if (!picture || !shown || !expected || !clip) failed = stream->frames;
  *mean = stream->frames > failed ? sum / (stream->frames - failed) : 0.0;
  free(clip);
  free(expected);
  free(shown);
  free(picture);
  PX_Decoder_ExitDecoder(decoder, PX_CODEC_MPEG4_DECODER);
  PX_DestroyObject(decoder, PX_CODEC_MPEG4_DECODER);
  return failed;
}

int demo_mpeg4_decode(const struct demo_stream *stream) {
  if (stream == NULL || stream->data == NULL || stream->frames == 0) {
    printf("mpeg4_decode: skipped, the MPEG-4 encode above gave no stream to decode\n");
    return 0;
  }
  const size_t pixels = (size_t)DEMO_WIDTH * DEMO_HEIGHT;
  const struct format_info formats[] = {
      {PX_PIXEL_I420, "I420", pixels * 3 / 2},
      {PX_PIXEL_YUY2, "YUY2", pixels * 2},
      {PX_PIXEL_BGR24, "BGR24", pixels * 3},
      {PX_PIXEL_RGB555, "RGB555", pixels * 2},
  };
  int status = 0;
  printf("mpeg4_decode: %d frames of %dx%d, PSNR of the round trip against the clip:\n",
         stream->frames, DEMO_WIDTH, DEMO_HEIGHT);
  for (size_t f = 0; f < sizeof formats / sizeof formats[0]; ++f) {
    double lowest, mean;
    const int failed = decode_in_format(stream, &formats[f], &lowest, &mean);
    if (failed < 0) {
      printf("  %-6s the decoder did not open\n", formats[f].name);
      status = 1;
    } else if (failed > 0) {
      printf("  %-6s %d of %d frames failed\n", formats[f].name, failed, stream->frames);
      status = 1;
    } else {
      printf("  %-6s mean %.2f dB, lowest %.2f dB%s\n", formats[f].name, mean, lowest,
             formats[f].format == PX_PIXEL_RGB555 ? " (as 8-bit B, G, R)" : "");
    }
  }
  return status;
}
