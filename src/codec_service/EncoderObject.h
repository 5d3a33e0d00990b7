// The object handed to the host for the encoder types, and the rules that turn
// the host's level into each encoder's settings.
#ifndef PARVENIX_CODEC_SERVICE_ENCODER_OBJECT_H
#define PARVENIX_CODEC_SERVICE_ENCODER_OBJECT_H

#include <cstdint>

#include "codec_service/EncoderFlags.h"

class H264Encoder;
class Mpeg4Encoder;

struct EncoderObject {
  int32_t type;            // kCodecMpeg4Encoder or kCodecH264Encoder, from creation
  Mpeg4Encoder* mpeg4;     // set for type 2 (null when it could not be allocated)
  H264Encoder* h264;       // set for type 3 (likewise)
  int32_t rate;            // type 2: the rate, level and flags of the open encoder
  int32_t level;
  EncoderFlags flags;
};

// The MPEG-4 preset 0 to 6 for a stored level (clamped to 0..8 first).
int32_t Mpeg4PresetForLevel(int32_t level);

// What the H.264 encoder receives for the host's level and flags.
struct H264LevelSettings {
  int32_t level;
  EncoderFlags flags;
};
H264LevelSettings H264LevelRule(int32_t level, EncoderFlags flags);

#endif
