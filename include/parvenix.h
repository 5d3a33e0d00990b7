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
#define PX_API /* the module-definition file names the exports */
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
 * MPEG-4: width and height must be at least 1, and one picture at most
 * 7,269,376 bytes in `pixel_format` (1920x1080 fits every format, 2048x1536
 * every format but BGR24); a larger picture is refused. The stream must code
 * this picture size (see PX_Decoder_DecodeVideoFrame).
 * Returns false for any other type, when the object is already open, or when
 * the codec refuses the size (H.264 takes any size here; pictures of another
 * size then fail frame by frame). A format outside those lists opens, and
 * every frame then returns false.
 */
PX_API bool PX_CALL PX_Decoder_InitDecoder(void *object, int32_t type, int32_t width,
                                           int32_t height, int32_t pixel_format);

/* Closes a video decoder (type 0 or 1); a closed one is left as it is. */
PX_API void PX_CALL PX_Decoder_ExitDecoder(void *object, int32_t type);

/*
 * Decodes one compressed frame of `length` bytes at `data` into `output`,
 * which must hold one whole picture in the pixel format of the init, rows
 * packed at the width:
 *   RGB555, YUY2: 2 x width x height bytes; BGR24: 3 x width x height bytes;
 *   I420, MPEG-4: (3 x width x height) / 2 bytes;
 *   I420, H.264: width x height + 2 x (width / 2) x (height / 2) bytes.
 * Returns true when a picture was written. Returns false, writing nothing,
 * for a type other than 0 and 1, a closed decoder, a NULL `data` or `output`,
 * a negative length, a frame the codec refuses, a frame of another picture
 * size, or when memory runs out.
 *
 * MPEG-4: hand over the stream's frames in order, the stream headers (VOS,
 * VOL) with the first picture or before it. A stream with B-frames holds its
 * first picture back, as an H.264 one does: the first call returns false,
 * and each later call gives the next picture in display order. `flip`
 * writes the rows bottom row first (for I420, each plane's rows);
 * `postprocessing` 0 or 1 is none, 2 to 4 deblocks luma, any other value
 * luma and chroma. For an odd width or height, I420 is Y, then Cb and Cr of
 * (width / 2) x (height / 2) each, and the rest of the (3 x width x height)
 * / 2 bytes is zero; the packed formats leave the last column (odd width)
 * and the last row (odd height) zero.
 * A frame that carries no picture of its own (stream headers alone, an empty
 * frame, length 0) gives the previous picture again, as it was written, and
 * returns true; before the first picture it returns false. From stream
 * headers of another picture size than the init (or that XviD cannot
 * decode) on, every frame returns false until headers of the init size come
 * again.
 *
 * H.264: `data` holds one access unit in byte-stream form (with start codes),
 * as the H.264 encoder writes it; a length of 0 returns false. Rows are
 * always written top row first; `flip` and `postprocessing` are not used. A
 * stream with B-frames holds its first pictures back: those calls return
 * false, and each later call gives the next picture in display order. A
 * picture that is not 8-bit 4:2:0 (4:2:2, 4:4:4, 10-bit) returns false and
 * appends one line to "ExceptionLog.txt"; the process goes on. YUY2 and BGR24
 * are written only for an even width and height (otherwise nothing is
 * written and the result is true). BGR24 is BT.601 limited range; its bytes
 * may differ by one unit with the processor and the alignment: a 16-byte
 * aligned `output` and a width that is a multiple of 16 take the faster path.
 */
PX_API bool PX_CALL PX_Decoder_DecodeVideoFrame(void *object, int32_t type, const void *data,
                                                int32_t length, void *output, bool flip,
                                                int32_t postprocessing);

/*
 * Opens a video encoder (type 2 MPEG-4 or 3 H.264; the type the object was
 * made with decides which) for pictures of width x height pixels.
 *   pixel_format: MPEG-4: RGB555, BGR24, YUY2 or I420 (another format opens,
 *     and every frame then returns false); H.264: I420 (not read).
 *   rate: a quality from 0 (coarsest) to 100 (finest), or with
 *     PX_FLAG_BITRATE a bit rate.
 *   key_interval: the most frames from one key frame to the next, counted
 *     from the last key frame, forced ones included.
 *   level: 0 (fastest) to 8 (best).
 *   flags: PX_FLAG_* bits.
 *   sar_width, sar_height: sample aspect ratio (H.264 only).
 *   fps_num, fps_den: one frame lasts fps_den / fps_num seconds.
 *   options: H.264 only (see below); never NULL for H.264 (use "").
 *
 * MPEG-4 (type 2):
 *   width, height: even and at least 2 (XviD refuses others); with BGR24 or
 *     YUY2 input the width must be at least 16.
 *   rate: a quality above 100 counts as 100; a bit rate is in bit/s for
 *     XviD's one-pass rate control (0 asks for 1 bit/s; below 0 gives XviD's
 *     default, 900 kbit/s).
 *   key_interval: 0 or below gives 250.
 *   level: below 0 counts as 0, above 8 as 8.
 *   flags: only PX_FLAG_INTERLACED and PX_FLAG_BITRATE are read.
 *   fps_num above 0, fps_den 0 or above and at most 65535 * fps_num (one
 *     frame lasting at most 65535 seconds); fps_den 0 marks a variable frame
 *     rate. Other values are refused.
 *   sar_width, sar_height and options are not read.
 *   While the encoder is open a second init returns false and changes
 *   nothing: frames keep the first init's rate, level and flags.
 *
 * H.264 (type 3):
 *   width, height: even (x264 refuses others for I420).
 *   rate: a quality gives x264's constant quantiser 16 (100) to 69 (0 and
 *     below); above 100 the coding is lossless. A bit rate is in kbit/s.
 *   level: x264's presets "ultrafast" (0) to "veryslow" (8), always with the
 *     tune "zerolatency", so each frame comes out of the call that takes its
 *     picture; a level outside 0 to 8 is 8.
 *   flags: without PX_FLAG_AUTO_THREADS x264 uses one thread.
 *   Profile: High 4:4:4 Predictive when lossless, else for interlaced
 *     pictures Main (High with "--profile high"), else the "--profile"
 *     choice (Baseline when there is none).
 *   options: only five names are looked for: "--profile", "--deblock",
 *     "--weightp", "--me", "--cabac". A name is found as plain text, exact in
 *     case, also inside a longer word (so "--merange" counts as "--me": leave
 *     it out or put "--me" first). The one character after the name (a blank
 *     or "=") is skipped; the value is the next word up to white space (at
 *     most 199 characters, a longer one is cut). "--profile" takes
 *     "baseline", "main" or "high"; the other four go to x264's options
 *     "deblock", "weightp", "me" and "cabac" in x264's syntax (e.g.
 *     "--deblock 1:1 --me umh --cabac 1"); a value x264 does not accept is
 *     left as x264's parser leaves it (an empty "--cabac" turns CABAC off).
 *
 * Returns true when the encoder was opened. Returns false when the object is
 * already open, when the codec refuses the settings (H.264: also a NULL
 * options text), or for a type other than 2 and 3. After
 * PX_Encoder_ExitEncoder the object can be opened again with new settings.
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
 * Encodes one picture into `output`, which must hold
 * PX_ENCODER_OUTPUT_BYTES(width, height) bytes. One call gives one frame (no
 * B-frames, no delay). The planes read, during the call only:
 *   MPEG-4 I420: the whole picture as one block at plane0 (Y, then Cb, then
 *     Cr, no gap); plane1 and plane2 are not read and may be NULL;
 *   MPEG-4 RGB555 (2 bytes a pixel, 0RRRRRGGGGGBBBBB little-endian), BGR24
 *     and YUY2: packed pixels at plane0, top row first, rows packed at the
 *     width;
 *   H.264: Y at plane0 (height rows of width bytes), Cb at plane1 and Cr at
 *     plane2 (height / 2 rows of width / 2 bytes each), none NULL.
 * `length` (may be NULL) receives the frame's size in bytes (MPEG-4: also,
 * as 0, when XviD refuses the frame) and `key_frame` (may be NULL) whether it
 * is a key frame. `force_key_frame` makes this frame one; the key-frame
 * interval then counts from it.
 * MPEG-4 writes one MPEG-4 Part 2 frame (VOP), the stream headers with the
 * first. H.264 writes the whole frame as an H.264 byte stream (Annex B): its
 * NAL units, each behind a start code. Every H.264 key frame is an IDR
 * picture preceded by SPS and PPS, so a stream can be cut before any key
 * frame; the frames one after the other make a playable .h264 file.
 * Returns true when the picture was taken (H.264 may then write 0 bytes).
 * Returns false, writing nothing, when the object is not open, a plane it
 * reads or the output is NULL, or for a type other than 2 and 3. An H.264
 * frame larger than PX_ENCODER_OUTPUT_BYTES is not written: the call returns
 * false and the next picture is coded as a key frame.
 */
PX_API bool PX_CALL PX_Encoder_EncodeVF(void *object, int32_t type, const void *plane0,
                                        const void *plane1, const void *plane2, void *output,
                                        int32_t *length, bool *key_frame, bool force_key_frame);

/*
 * Decodes one JPEG file of `length` bytes at `data` (the whole file in memory)
 * into `output`: 3 bytes a pixel, rows of 3 x width bytes with no gap, top row
 * first, or bottom row first with `bottom_up`.
 *   pixel_format 1 (PX_PIXEL_BGR24): B, G, R for YCbCr-coded files, the grey
 *     value three times for greyscale files; an RGB-coded file keeps its own
 *     component order.
 *   pixel_format 20 (PX_PIXEL_YCBCR444): Y, Cb, Cr at full resolution, for
 *     YCbCr-coded files only.
 * `accurate` non-zero takes the accurate method (exact integer DCT, smooth
 * upsampling); 0 the fast one, whose pixels may differ slightly.
 * `width` and `height` (each may be NULL) receive the image size once the
 * header is read, also when the call then fails. With a NULL `output` only
 * the size is reported. `output_size` must be at least 3 x width x height;
 * nothing is written past it.
 * Returns true when the picture was written (or, with a NULL output, the size
 * reported). Returns false, with nothing read, written or stored, for a pixel
 * format other than 1 and 20, NULL data or a negative length; false after the
 * size was stored when `output_size` is too small or the file cannot give the
 * format (CMYK, or format 20 of a greyscale or RGB file); false for data that
 * is not a JPEG image or too damaged to decode, in which case `output` may
 * hold part of the picture. A file cut short in its scan data still decodes:
 * the JPEG library fills in what is missing.
 * Standard error receives "Fatal error occurs in the JPEG decoder library!"
 * for each failed decode of the data, "Found error in FillInputBuffer()!" or
 * "Found error in SkipInputData()!" when the data ends early, and the JPEG
 * library's own warnings. Calls from several threads are safe; they run one
 * after the other.
 */
PX_API bool PX_CALL PX_DecodeJPEG(const void *data, int32_t length, int32_t pixel_format,
                                  void *output, int32_t output_size, int32_t *width,
                                  int32_t *height, bool bottom_up, int32_t accurate);

/*
 * Copies `count` bytes from `source` to `destination` (the two must not
 * overlap) and returns `destination`. A count of 0 copies nothing and returns
 * `destination`. A NULL pointer (even with a count of 0) or a negative count
 * is a misuse: a time-stamped line is appended to "ExceptionLog.txt" in the
 * current directory and the process ends with exit code 1. Copies of 144
 * bytes or more use SSE2 (or MMX) kernels chosen at load.
 */
PX_API void *PX_CALL PX_MemCopy(void *destination, const void *source, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* PARVENIX_H */
