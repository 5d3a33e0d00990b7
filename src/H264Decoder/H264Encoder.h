// H.264 encoding of one I420 picture per call through x264.
#ifndef PARVENIX_H264_ENCODER_H
#define PARVENIX_H264_ENCODER_H

#include <cstdint>

#include "codec_service/EncoderFlags.h"

class H264Encoder {
 public:
  H264Encoder();
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  bool InitEncoder(int32_t width, int32_t height, int32_t pixel_format, int32_t rate,
                   int32_t key_interval, int32_t level, EncoderFlags flags, int32_t sar_width,
                   int32_t sar_height, int32_t fps_num, int32_t fps_den, const char* options);
  void ExitEncoder();
  bool EncodeVF(const void* plane_y, const void* plane_u, const void* plane_v, void* output,
                int32_t* length, bool* key_frame, bool force_key_frame);
};

#endif
