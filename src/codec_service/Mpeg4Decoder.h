// MPEG-4 Part 2 decoding of one compressed frame per call through XviD.
#ifndef PARVENIX_CODEC_SERVICE_MPEG4_DECODER_H
#define PARVENIX_CODEC_SERVICE_MPEG4_DECODER_H

#include <cstdint>

class Mpeg4Decoder {
 public:
  Mpeg4Decoder();
  ~Mpeg4Decoder();
  Mpeg4Decoder(const Mpeg4Decoder&) = delete;
  Mpeg4Decoder& operator=(const Mpeg4Decoder&) = delete;

  bool InitDecoder(int32_t width, int32_t height, int32_t pixel_format);
  void ExitDecoder();
  bool DecodeVideoFrame(const void* data, int32_t length, void* output, bool flip,
                        int32_t postprocessing);
};

#endif
