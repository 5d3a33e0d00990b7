// H.264 encoding of one I420 picture per call through x264.
#ifndef PARVENIX_H264_ENCODER_H
#define PARVENIX_H264_ENCODER_H

#include <cstdint>

#include "codec_service/EncoderFlags.h"

struct X264Context;

class H264Encoder {
 public:
  H264Encoder();
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  // Opens x264 for width x height I420 pictures. `level` 0 to 8 picks the
  // speed preset; `flags` are EncoderFlags; `options` is the host's option
  // text (never null). False when already open or when x264 refuses.
  bool InitEncoder(int32_t width, int32_t height, int32_t pixel_format, int32_t rate,
                   int32_t key_interval, int32_t level, EncoderFlags flags, int32_t sar_width,
                   int32_t sar_height, int32_t fps_num, int32_t fps_den, const char* options);
  void ExitEncoder();
  // Encodes one picture (three separate planes, rows packed at width and
  // width / 2) and copies the coded frame to `output`, which holds
  // PX_ENCODER_OUTPUT_BYTES(width, height); a larger frame is not written.
  bool EncodeVF(const void* plane_y, const void* plane_u, const void* plane_v, void* output,
                int32_t* length, bool* key_frame, bool force_key_frame);

  int32_t pixel_format() const { return pixel_format_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t frame_counter() const { return frame_counter_; }
  // The x264 state, for reading back what x264 was given.
  const X264Context* context() const { return context_; }

 private:
  int32_t pixel_format_ = kPixelNone;  // stored, never read: the input is always I420
  int32_t width_ = 0;                  // also the stride of the Y plane
  int32_t height_ = 0;
  int32_t frame_counter_ = 0;          // time stamp of the next picture
  X264Context* context_ = nullptr;     // null only when its allocation failed
  bool resync_ = false;                // the last frame did not fit the host's buffer
};

#endif
