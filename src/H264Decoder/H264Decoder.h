// H.264 decoding of one access unit per call through libavcodec.
#ifndef PARVENIX_H264_DECODER_H
#define PARVENIX_H264_DECODER_H

#include <cstdint>

class H264Decoder {
 public:
  H264Decoder();
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  bool InitDecoder(int32_t width, int32_t height, int32_t pixel_format);
  void ExitDecoder();
  bool DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                        int32_t postprocessing);
};

#endif
