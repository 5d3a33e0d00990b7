/* A generated test clip: a moving, textured I420 picture, no input file needed. */
#ifndef PARVENIX_EXAMPLES_CLIP_H
#define PARVENIX_EXAMPLES_CLIP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of one I420 picture as one block: Y, then Cb, then Cr. */
size_t px_clip_i420_bytes(int width, int height);

/* Writes picture `index` of the clip as one I420 block: a diagonal gradient
 * that drifts, a bright disc that moves across it, and fine texture, so that
 * both motion search and detail are exercised. Deterministic. */
void px_clip_frame_i420(uint8_t *out, int width, int height, int index);

/* PSNR in dB of `count` bytes of `decoded` against `original`; +infinity
 * when they are equal. */
double px_clip_psnr(const uint8_t *original, const uint8_t *decoded, size_t count);

#ifdef __cplusplus
}
#endif

#endif
