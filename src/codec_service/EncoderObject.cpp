#include "codec_service/EncoderObject.h"

int32_t Mpeg4PresetForLevel(int32_t level) {
  if (level < 0) level = 0;
  if (level > 8) level = 8;
  // Spreads the nine levels over the seven presets, rounding to nearest.
  return static_cast<int32_t>(level * 0.7777777777777777 + 0.5);
}

H264LevelSettings H264LevelRule(int32_t level, EncoderFlags flags) {
  if (level == 0) return {0, flags | kFlagLevel0};
  if (level < 0 || level > 8) return {8, flags};
  return {level, flags};
}
