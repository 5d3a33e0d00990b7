// The rules that turn the host's numbers, flags and option text into x264's
// settings, kept apart from the encoder so that each can be checked alone.
#ifndef PARVENIX_H264_X264_OPTIONS_H
#define PARVENIX_H264_X264_OPTIONS_H

#include <cstdint>

#include "codec_service/EncoderFlags.h"

// x264's speed presets, indexed by the level 0 (fastest) to 8.
extern const char* const X264PresetNames[9];

// The profile the option text asks for.
enum H264ProfileChoice : int32_t {
  kProfileChoiceNone = -1,  // none asked for, or a name not below
  kProfileChoiceBaseline = 0,
  kProfileChoiceMain = 1,
  kProfileChoiceHigh = 2,
};

// A value read from the option text: at most 199 characters and the terminator.
constexpr int32_t kX264OptionValueSize = 200;

// x264's constant quantiser for a quality: 0 (lossless) above 100, else 16
// (quality 100) to 69 (quality 0 and below).
int32_t QualityToQp(int32_t quality);

// Looks for `name` in `text` as a plain substring (so "--me" is also found at
// the start of "--merange"). Returns false when it does not occur. Otherwise
// skips the one character after the name, whatever it is, and reads the next
// blank-separated word into `value` (cut to 199 characters); the value is
// empty when the name ends the text or nothing but blanks follows it.
bool ReadX264Option(const char* text, const char* name, char (&value)[kX264OptionValueSize]);

// The choice of "--profile" in `text`: exactly "baseline", "main" or "high".
H264ProfileChoice ProfileChoiceFromText(const char* text);

// The x264 profile applied for a rate, the init flags and the text's choice.
const char* H264ProfileName(int32_t rate, EncoderFlags flags, H264ProfileChoice choice);

#endif
