// Codec types, pixel formats and encoder flags shared by all adapters.
#ifndef PARVENIX_CODEC_SERVICE_ENCODER_FLAGS_H
#define PARVENIX_CODEC_SERVICE_ENCODER_FLAGS_H

#include <cstdint>

enum CodecType : int32_t {
  kCodecMpeg4Decoder = 0,
  kCodecH264Decoder = 1,
  kCodecMpeg4Encoder = 2,
  kCodecH264Encoder = 3,
};

enum PixelFormat : int32_t {
  kPixelRgb555 = 0,
  kPixelBgr24 = 1,
  kPixelYuy2 = 2,
  kPixelI420 = 4,
  kPixelYCbCr444 = 20,
  // What a codec object holds before its first successful initialisation.
  kPixelNone = 1000,
};

using EncoderFlags = uint32_t;
constexpr EncoderFlags kFlagInterlaced = 0x1;
constexpr EncoderFlags kFlagAutoThreads = 0x2;
constexpr EncoderFlags kFlagBitRate = 0x4;
constexpr EncoderFlags kFlagLevel0 = 0x10;

#endif
