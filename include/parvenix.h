/*
 * Parvenix: MPEG-4 Part 2 and H.264 video coding, JPEG still decoding and a
 * fast memory copy for video-recorder hosts.
 *
 * The host works with codec objects:
 *   1. PX_CreateObject(type, 0) makes an object of a codec type;
 *   2. the init function opens it with the picture size and the options;
 *   3. the frame function takes one frame per call, any number of times;
 *   4. the exit function closes it (the object may then be opened again);
 *   5. PX_DestroyObject(object, type) frees it.
 * Always call the exit function before PX_DestroyObject: destroying does not
 * close an open coder, and destroying an open H.264 decoder ends the process.
 *
 * Example, MPEG-4 encoding of I420 pictures and decoding them back:
 *
 *   void *enc = PX_CreateObject(PX_CODEC_MPEG4_ENCODER, 0);
 *   // 640x480 I420, quality 80, a key frame at least every 50 frames,
 *   // level 4, no flags, square samples, 25 frames per second
 *   if (!PX_Encoder_InitEncoder(enc, PX_CODEC_MPEG4_ENCODER, 640, 480,
 *                               PX_PIXEL_I420, 80, 50, 4, 0, 1, 1, 25, 1, ""))
 *     return;
 *   int32_t len; bool key;
 *   PX_Encoder_EncodeVF(enc, PX_CODEC_MPEG4_ENCODER, picture, NULL, NULL,
 *                       frame, &len, &key, false);
 *   PX_Encoder_ExitEncoder(enc, PX_CODEC_MPEG4_ENCODER);
 *   PX_DestroyObject(enc, PX_CODEC_MPEG4_ENCODER);
 *
 *   void *dec = PX_CreateObject(PX_CODEC_MPEG4_DECODER, 0);
 *   PX_Decoder_InitDecoder(dec, PX_CODEC_MPEG4_DECODER, 640, 480, PX_PIXEL_BGR24);
 *   PX_Decoder_DecodeVideoFrame(dec, PX_CODEC_MPEG4_DECODER, frame, len, bgr,
 *                               false, 0);
 *   PX_Decoder_ExitDecoder(dec, PX_CODEC_MPEG4_DECODER);
 *   PX_DestroyObject(dec, PX_CODEC_MPEG4_DECODER);
 *
 * Threads: the library starts no thread of its own (x264 may, see
 * PX_FLAG_AUTO_THREADS). An object has no lock: use each object from one thread
 * at a time; different objects may work on different threads at once. JPEG
 * decodes from several threads run one after the other.
 *
 * Errors: every failure of an init, frame or JPEG function is a false result.
 * A broken rule of the interface (see "ends the process" below) appends one
 * time-stamped line to "ExceptionLog.txt" in the current directory and ends
 * the process with exit code 1.
 */
#ifndef PARVENIX_H
#define PARVENIX_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define PX_CALL __stdcall
#else
#define PX_CALL
#endif

#if defined(_WIN32)
#if defined(PARVENIX_BUILDING)
#define PX_API __declspec(dllexport)
#else
#define PX_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PX_API __attribute__((visibility("default")))
#else
#define PX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Codec types: the `type` argument of every call on a codec object. */
#define PX_CODEC_MPEG4_DECODER 0
#define PX_CODEC_H264_DECODER 1
#define PX_CODEC_MPEG4_ENCODER 2
#define PX_CODEC_H264_ENCODER 3

/* Pixel formats of pictures. Rows are packed at the picture width. */
#define PX_PIXEL_RGB555 0   /* 2 bytes per pixel, MPEG-4 only */
#define PX_PIXEL_BGR24 1    /* 3 bytes per pixel: B, G, R */
#define PX_PIXEL_YUY2 2     /* 2 bytes per pixel: Y0, Cb, Y1, Cr */
#define PX_PIXEL_I420 4     /* planar Y, then Cb, then Cr at half width and height */
#define PX_PIXEL_YCBCR444 20 /* 3 bytes per pixel: Y, Cb, Cr; JPEG only */

/* Bits of the `flags` argument of PX_Encoder_InitEncoder. */
#define PX_FLAG_INTERLACED 0x1   /* interlaced pictures, top field first */
#define PX_FLAG_AUTO_THREADS 0x2 /* H.264: x264 chooses its own thread count */
#define PX_FLAG_BITRATE 0x4      /* rate is a bit rate (MPEG-4: bit/s, H.264: kbit/s), not a quality */
#define PX_FLAG_LEVEL0 0x10      /* set by the library itself for H.264 level 0; a host's own has no effect */

/* Room for one compressed frame: a buffer of this many bytes holds the largest
 * frame either encoder writes for a picture of width x height pixels. (An
 * MPEG-4 macroblock codes in at most 1,536 bytes; 64 KiB cover the headers.) */
#define PX_ENCODER_OUTPUT_BYTES(width, height) \
  (((size_t)(width) + 15u) * ((size_t)(height) + 15u) * 6u + 65536u)

/*
 * Makes a codec object of `type` (0 to 3). `reserved` is not read.
 * Returns the object, or NULL for any other type or when memory runs out.
 */
PX_API void *PX_CALL PX_CreateObject(int32_t type, int32_t reserved);

/*
 * Frees an object made by PX_CreateObject with the same `type`. A NULL object,
 * or a type outside 0 to 3, does nothing. An open object is not closed: call
 * the exit function first. Destroying an H.264 decoder that is still open
 * ends the process (ExceptionLog.txt, exit code 1).
 */
PX_API void PX_CALL PX_DestroyObject(void *object, int32_t type);

/*
 * Opens a video decoder (type 0 MPEG-4 or 1 H.264) for pictures of width x
 * height pixels, written in `pixel_format`:
 *   MPEG-4: RGB555, BGR24, YUY2 or I420;
 *   H.264: I420, YUY2 or BGR24 (YUY2 and BGR24 only for even sizes).
 * Returns false for any other type, when the object is already open, or when
 * the codec refuses the size. A format outside those lists opens, and every
 * frame then returns false.
 */
PX_API bool PX_CALL PX_Decoder_InitDecoder(void *object, int32_t type, int32_t width,
                                           int32_t height, int32_t pixel_format);

/* Closes a video decoder (type 0 or 1); a closed one is left as it is. */
PX_API void PX_CALL PX_Decoder_ExitDecoder(void *object, int32_t type);

/*
 * Decodes one compressed frame of `length` bytes at `data` into `output`,
 * which must hold one whole picture in the pixel format of the init:
 *   RGB555, YUY2: 2 x width x height bytes; BGR24: 3 x width x height bytes;
 *   I420, MPEG-4: (3 x width x height) / 2 bytes;
 *   I420, H.264: width x height + 2 x (width / 2) x (height / 2) bytes.
 * MPEG-4: `flip` writes the rows bottom row first; `postprocessing` 0 or 1 is
 * none, 2 to 4 deblocks luma, any other value luma and chroma.
 * H.264: rows are always written top row first; `flip` and `postprocessing`
 * are not used.
 * Returns true when a picture was written, false for a damaged frame, a frame
 * of another picture size, a frame that yields no picture, or a type other
 * than 0 and 1. MPEG-4 frames from a stream of the same size that carry no
 * picture of their own give the previous picture again.
 */
PX_API bool PX_CALL PX_Decoder_DecodeVideoFrame(void *object, int32_t type, const void *data,
                                                int32_t length, void *output, bool flip,
                                                int32_t postprocessing);

/*
 * Opens a video encoder (type 2 MPEG-4 or 3 H.264; the type the object was
 * made with decides which) for pictures of width x height pixels.
 *   pixel_format: MPEG-4: RGB555, BGR24, YUY2 or I420; H.264: I420.
 *   rate: a quality 0 to 100 (above 100: H.264 lossless), or with
 *     PX_FLAG_BITRATE a bit rate (MPEG-4: bit/s, H.264: kbit/s).
 *   key_interval: the most frames from one key frame to the next.
 *   level: 0 (fastest) to 8 (best). flags: PX_FLAG_* bits.
 *   sar_width, sar_height: sample aspect ratio (H.264 only).
 *   fps_num, fps_den: frame rate fps_num / fps_den.
 *   options: H.264 only: x264 options "--profile", "--deblock", "--weightp",
 *     "--me" and "--cabac", each followed by one separator and its value;
 *     never NULL for H.264 (use "").
 * Returns false when the object is already open, when the codec refuses the
 * settings, or for a type other than 2 and 3.
 */
PX_API bool PX_CALL PX_Encoder_InitEncoder(void *object, int32_t type, int32_t width,
                                           int32_t height, int32_t pixel_format, int32_t rate,
                                           int32_t key_interval, int32_t level, int32_t flags,
                                           int32_t sar_width, int32_t sar_height,
                                           int32_t fps_num, int32_t fps_den,
                                           const char *options);

/* Closes a video encoder (type 2 or 3); a closed one is left as it is. */
PX_API void PX_CALL PX_Encoder_ExitEncoder(void *object, int32_t type);

/*
 * Encodes one picture into `output` (PX_ENCODER_OUTPUT_BYTES of the picture
 * size). The planes read:
 *   MPEG-4 I420: the whole picture as one block at plane0 (Y, then Cb, then
 *     Cr, no gap); plane1 and plane2 are not read and may be NULL;
 *   MPEG-4 RGB555, BGR24, YUY2: packed pixels at plane0;
 *   H.264: Y at plane0 (rows of width bytes), Cb at plane1 and Cr at plane2
 *     (height / 2 rows of width / 2 bytes each).
 * `length` (may be NULL) receives the frame's size in bytes and `key_frame`
 * (may be NULL) whether it is a key frame. `force_key_frame` makes it one.
 * Returns true when the picture was taken (H.264 may then write 0 bytes),
 * false when the object is not open, a plane it reads or the output is NULL,
 * or for a type other than 2 and 3.
 */
PX_API bool PX_CALL PX_Encoder_EncodeVF(void *object, int32_t type, const void *plane0,
                                        const void *plane1, const void *plane2, void *output,
                                        int32_t *length, bool *key_frame, bool force_key_frame);

/*
 * Decodes one JPEG file of `length` bytes at `data`. pixel_format 1 writes
 * B, G, R (greyscale: the grey value three times; an RGB-coded file keeps
 * its own order); 20 writes Y, Cb, Cr of a YCbCr-coded file. Rows of
 * 3 x width bytes, top row first, or bottom row first with `bottom_up`.
 * `accurate` non-zero asks for the accurate method, 0 for the fast one.
 * `width` and `height` (each may be NULL) receive the image size. With a NULL
 * `output` only the size is reported. Returns false for another pixel format,
 * damaged data, or when `output_size` is below 3 x width x height.
 * The JPEG library's messages go to standard error.
 */
PX_API bool PX_CALL PX_DecodeJPEG(const void *data, int32_t length, int32_t pixel_format,
                                  void *output, int32_t output_size, int32_t *width,
                                  int32_t *height, bool bottom_up, int32_t accurate);

/*
 * Copies `count` bytes from `source` to `destination` (the two must not
 * overlap) and returns `destination`. A count of 0 copies nothing. A NULL
 * pointer or a negative count ends the process.
 */
PX_API void *PX_CALL PX_MemCopy(void *destination, const void *source, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* PARVENIX_H */
