// MPEG-4 Part 2 encoding of one raw picture per call through XviD.
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_H
#define PARVENIX_CODEC_SERVICE_MPEG4_ENCODER_H

#include <cstdint>

#include "codec_service/EncoderFlags.h"

class Mpeg4Encoder {
 public:
  Mpeg4Encoder();
  ~Mpeg4Encoder();
  Mpeg4Encoder(const Mpeg4Encoder&) = delete;
  Mpeg4Encoder& operator=(const Mpeg4Encoder&) = delete;

  bool InitEncoder(int32_t width, int32_t height, int32_t pixel_format, int32_t rate,
                   int32_t key_interval, int32_t fps_num, int32_t fps_den);
  void ExitEncoder();
  bool EncodeVF(const void* plane0, const void* plane1, const void* plane2, void* output,
                int32_t* length, bool* key_frame, bool force_key_frame, bool flip,
                int32_t quality, int32_t preset, EncoderFlags flags);
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

#endif
